#include "monitor/notify/mail/MailDelivery.h"

#include <algorithm>
#include <array>

#include "monitor/notify/mail/MailMessage.h"
#include "platform/debug/DebugOutput.h"

namespace qmv::monitor {

namespace {

// Ports on which servers take mail in plain text and upgrade with STARTTLS.
constexpr std::array<int, 2> kStartTlsPorts{25, 587};

TrustStore trustStoreOf(const platform::Host& host) {
    TrustStore trust;
    trust.caFile = host.environment("SSL_CERT_FILE").value_or("");
    trust.caFolder = host.environment("SSL_CERT_DIR").value_or("");
    return trust;
}

}  // namespace

SmtpEndpoint authenticatedEndpoint(const std::string& host, int sslPort) {
    const bool startTls =
        std::find(kStartTlsPorts.begin(), kStartTlsPorts.end(), sslPort) != kStartTlsPorts.end();
    return {host, sslPort, startTls ? SmtpSecurity::RequireStartTls : SmtpSecurity::ImplicitTls};
}

void deliverMail(const MailFields& fields, const MailTransport& transport, std::int64_t wallMs,
                 const DeliveryHooks& hooks) {
    const platform::Host& host = transport.hostFacts();
    const SmtpClient client(trustStoreOf(host), kSmtpConnectTimeoutMs);

    MailMessage message;
    message.from = {fields.senderName, fields.userName};
    message.to = parseAddressList(fields.recipients);
    message.subject = fields.subject;
    message.htmlBody = fields.body;
    message.wallMs = wallMs;
    message.messageIdDomain = host.computerName();
    SmtpEnvelope envelope{fields.userName, {}};
    for (const auto& to : message.to) envelope.recipients.push_back(to.address);

    const SmtpLogin login{fields.userName, fields.password};
    SmtpEndpoint endpoint;
    std::optional<SmtpLogin> useLogin;
    if (fields.authentication) {
        endpoint = authenticatedEndpoint(fields.host, fields.sslPort);
        useLogin = login;
        platform::outputDebugString("GQMV: SMTP method " + std::to_string(fields.encryption) +
                                    ": TLS 1.2 or newer");
    } else {
        endpoint = {fields.host, transport.plainPort, SmtpSecurity::StartTlsIfOffered};
        const SmtpOffer offer = client.probe(endpoint);
        // LOGIN only where the server offers it, and only inside TLS; a
        // server that offered STARTTLS gets the mail inside TLS too.
        if (offer.tls) {
            endpoint.security = SmtpSecurity::RequireStartTls;
            if (offer.offers("LOGIN")) useLogin = login;
        }
    }

    if (hooks.beforeSending) hooks.beforeSending();
    client.send(endpoint, useLogin, envelope, composeMessage(message), hooks.processMessages,
                hooks.processMessages);
}

}  // namespace qmv::monitor
