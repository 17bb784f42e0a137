// The steps MailTo and MailTest share: the message from its fields and the
// way to the server from the authentication settings, prepared on the
// loop's thread; then, on the mail thread, the look at what an
// unauthenticated server offers and the send itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/notify/mail/MailTransport.h"
#include "monitor/notify/mail/SmtpChannel.h"
#include "monitor/notify/mail/SmtpClient.h"

namespace qmv::monitor {

struct MailFields {
    std::string host;
    std::string userName;  // login and sender address
    std::string password;
    std::string body;  // HTML
    std::string subject;
    std::string recipients;  // addresses separated by commas
    std::string senderName;  // display name of the sender
    bool authentication = false;
    int sslPort = 0;     // used when authentication is on
    int encryption = 0;  // the stored SSL method index; every method means TLS 1.2 or newer
};

// Where mail with authentication goes: implicit TLS on the SSL port, except
// on the submission and relay ports, which speak STARTTLS first.
SmtpEndpoint authenticatedEndpoint(const std::string& host, int sslPort);

// One mail ready to go: nothing in it refers back to the settings, the
// host facts or the window.
struct PreparedMail {
    SmtpEndpoint endpoint;
    bool authentication = false;
    SmtpLogin login;
    SmtpEnvelope envelope;
    std::string message;
    TrustStore trust;
    SmtpLimits limits;
};

PreparedMail prepareMail(const MailFields& fields, const MailTransport& transport,
                         std::int64_t wallMs);

// Sends it; throws SmtpError when connecting, the probe or the send fails,
// or the deadline passes. The connection is closed either way.
void deliverMail(const PreparedMail& mail, SmtpChannel& channel);

}  // namespace qmv::monitor
