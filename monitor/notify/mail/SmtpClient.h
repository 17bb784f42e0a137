// The SMTP client: one connection per call, TLS 1.2 or newer with the
// server's certificate and host name verified, LOGIN authentication only
// inside TLS, a time-out on connecting and one deadline for all its calls.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/notify/mail/SmtpChannel.h"
#include "platform/clock/Clock.h"

namespace qmv::monitor {

enum class SmtpSecurity {
    ImplicitTls,        // TLS from the first byte (the SSL port)
    RequireStartTls,    // plain connect, then STARTTLS or give up
    StartTlsIfOffered,  // STARTTLS when the server offers it, else plain
};

struct SmtpEndpoint {
    std::string host;
    int port = 0;
    SmtpSecurity security = SmtpSecurity::StartTlsIfOffered;
};

// Another trust store than the system's; empty parts keep the system's.
struct TrustStore {
    std::string caFile;
    std::string caFolder;
};

struct SmtpLogin {
    std::string user;
    std::string password;
};

// What the server offered after greeting (and after STARTTLS, when it ran).
struct SmtpOffer {
    bool tls = false;
    std::vector<std::string> authMechanisms;
    bool offers(const std::string& mechanism) const;
};

struct SmtpEnvelope {
    std::string from;
    std::vector<std::string> recipients;
};

// A failed connection, handshake, login or transfer; the text is the
// client library's own, without any credential.
class SmtpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Real time, as the network keeps it: each connection has connectMs to
// be ready for the first command, and all connections of one client end
// within deliveryMs of its creation.
struct SmtpLimits {
    long connectMs = 0;
    long deliveryMs = 0;
};

class SmtpClient {
  public:
    SmtpClient(TrustStore trust, SmtpLimits limits, SmtpChannel& channel);

    // Connects, reads the greeting and the capabilities (after STARTTLS
    // when it ran) and disconnects.
    SmtpOffer probe(const SmtpEndpoint& endpoint) const;

    // Connects, authenticates with LOGIN when a login is given, hands the
    // message over and disconnects. A login always travels inside TLS: with
    // StartTlsIfOffered it makes STARTTLS required.
    void send(const SmtpEndpoint& endpoint, const std::optional<SmtpLogin>& login,
              const SmtpEnvelope& envelope, const std::string& message) const;

  private:
    // Milliseconds left before the deadline; throws SmtpError when none are.
    long timeLeft() const;

    TrustStore trust_;
    SmtpLimits limits_;
    SmtpChannel& channel_;
    platform::RealClock realTime_;
};

}  // namespace qmv::monitor
