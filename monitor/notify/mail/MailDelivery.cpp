/*
 * Splits sending a mail into two halves. prepareMail gathers everything from the fields, the host
 * and the transport into a self-contained PreparedMail; deliverMail later needs just that and the
 * channel, which lets it run on another thread.
 */
#include "monitor/notify/mail/MailDelivery.h"

#include <algorithm>
#include <array>

#include "monitor/notify/mail/MailMessage.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

// Ports on which servers take mail in plain text and upgrade with STARTTLS.
constexpr std::array<int, 2> kStartTlsPorts{25, 587};

// A variable that is not set leaves its field empty.
TrustStore trustStoreOf(const platform::Host& host) {
    TrustStore trust;
    trust.caFile = host.environment("SSL_CERT_FILE").value_or("");
    trust.caFolder = host.environment("SSL_CERT_DIR").value_or("");
    return trust;
}

}  // namespace

// Port 587 gives RequireStartTls, while 465, like any port outside the list, gives ImplicitTls.
SmtpEndpoint authenticatedEndpoint(const std::string& host, int sslPort) {
    const bool startTls =
        std::find(kStartTlsPorts.begin(), kStartTlsPorts.end(), sslPort) != kStartTlsPorts.end();
    return {host, sslPort, startTls ? SmtpSecurity::RequireStartTls : SmtpSecurity::ImplicitTls};
}

PreparedMail prepareMail(const MailFields& fields, const MailTransport& transport,
                         std::int64_t wallMs) {
    const platform::Host& host = transport.hostFacts();
    MailMessage message;
    message.from = {fields.senderName, fields.userName};
    message.to = parseAddressList(fields.recipients);
    message.subject = fields.subject;
    message.htmlBody = fields.body;
    message.wallMs = wallMs;
    message.messageIdDomain = host.computerName();

    PreparedMail mail;
    mail.envelope.from = fields.userName;
    // The envelope takes bare addresses; display names appear in the message headers only.
    for (const auto& to : message.to) mail.envelope.recipients.push_back(to.address);
    mail.message = composeMessage(message);
    // Filled in even with authentication off, since deliverMail may still log in when the server
    // offers it.
    mail.login = {fields.userName, fields.password};
    mail.authentication = fields.authentication;
    // Without authentication the SSL port is ignored and the transport's plain port is used.
    mail.endpoint = fields.authentication ? authenticatedEndpoint(fields.host, fields.sslPort)
                                          : SmtpEndpoint{fields.host, transport.plainPort,
                                                         SmtpSecurity::StartTlsIfOffered};
    // The stored method index is merely logged; it has no influence on the endpoint.
    if (fields.authentication) {
        platform::outputDebugString("GQMV: SMTP method " + std::to_string(fields.encryption) +
                                    ": TLS 1.2 or newer");
    }
    mail.trust = trustStoreOf(host);
    mail.limits = {transport.connectTimeoutMs, transport.deliveryMs};
    return mail;
}

void deliverMail(const PreparedMail& mail, SmtpChannel& channel) {
    const SmtpClient client(mail.trust, mail.limits, channel);
    SmtpEndpoint endpoint = mail.endpoint;
    // Stays empty unless authentication is on or the probe finds both TLS and LOGIN; an empty
    // login is passed on as it is.
    std::optional<SmtpLogin> login;
    if (mail.authentication) {
        login = mail.login;
    } else {
        // The probe uses the original endpoint, and its result can only tighten the security of
        // the send that follows.
        const SmtpOffer offer = client.probe(endpoint);
        // LOGIN only where the server offers it, and only inside TLS; a
        // server that offered STARTTLS gets the mail inside TLS too.
        if (offer.tls) {
            endpoint.security = SmtpSecurity::RequireStartTls;
            if (offer.offers("LOGIN")) login = mail.login;
        }
    }
    client.send(endpoint, login, mail.envelope, mail.message);
}

}  // namespace qmv::monitor
