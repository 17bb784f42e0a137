// The SMTP client: one connection per call, TLS 1.2 or newer with the
// server's certificate and host name verified, LOGIN authentication only
// inside TLS, and a time-out on connecting.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

class SmtpClient {
  public:
    SmtpClient(TrustStore trust, long connectTimeoutMs);

    // Connects, reads the greeting and the capabilities (after STARTTLS
    // when it ran) and disconnects.
    SmtpOffer probe(const SmtpEndpoint& endpoint) const;

    // Connects, authenticates with LOGIN when a login is given, hands the
    // message over and disconnects. A login always travels inside TLS: with
    // StartTlsIfOffered it makes STARTTLS required. beforeConnect runs
    // before connecting, whenConnected once the session is ready for the
    // message; both may run nested window messages.
    void send(const SmtpEndpoint& endpoint, const std::optional<SmtpLogin>& login,
              const SmtpEnvelope& envelope, const std::string& message,
              const std::function<void()>& beforeConnect,
              const std::function<void()>& whenConnected) const;

  private:
    TrustStore trust_;
    long connectTimeoutMs_;
};

}  // namespace qmv::monitor
