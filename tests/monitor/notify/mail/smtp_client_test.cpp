// The SMTP client's ways to a server, and its refusal to go on without the
// TLS it was told to require.
#include <gtest/gtest.h>

#include "monitor/notify/mail/MailDelivery.h"
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"

namespace qmv::monitor::test_support {
namespace {

TEST(SmtpRoute, AuthenticatedMailSpeaksStartTlsOnlyOnTheSubmissionAndRelayPorts) {
    const std::pair<int, SmtpSecurity> cases[] = {{465, SmtpSecurity::ImplicitTls},
                                                  {587, SmtpSecurity::RequireStartTls},
                                                  {25, SmtpSecurity::RequireStartTls},
                                                  {2465, SmtpSecurity::ImplicitTls}};
    for (const auto& [port, security] : cases) {
        const SmtpEndpoint e = authenticatedEndpoint("mail.example.test", port);
        EXPECT_EQ(e.port, port);
        EXPECT_EQ(e.security, security) << port;
    }
}

// A server without STARTTLS (or one whose offer an attacker stripped) gets
// neither the login nor the mail when TLS is required.
TEST(SmtpClientTest, RequiredStartTlsIsNotSkipped) {
    LoopbackSmtpServer server({"plain", "login"});
    SmtpChannel channel;
    const SmtpClient client({LoopbackSmtpServer::caFile().string(), ""},
                            {kSmtpConnectTimeoutMs, kMailDeliveryMs}, channel);
    const SmtpEndpoint endpoint{"localhost", server.port(), SmtpSecurity::RequireStartTls};

    EXPECT_THROW(client.send(endpoint, SmtpLogin{kUser, kPassword}, {kUser, {"ops@example.test"}},
                             "Subject: x\r\n\r\nbody\r\n"),
                 SmtpError);
    EXPECT_TRUE(server.messages().empty());
    EXPECT_TRUE(server.credentialsInClear().empty());
    for (const auto& line : server.clearLines()) EXPECT_NE(line.rfind("MAIL", 0), 0u) << line;
}

// Without a login, StartTlsIfOffered still asks for the login to travel in
// TLS: a login with a plain-only server is refused before it is sent.
TEST(SmtpClientTest, ALoginMakesStartTlsRequired) {
    LoopbackSmtpServer server({"plain", "login"});
    SmtpChannel channel;
    const SmtpClient client({LoopbackSmtpServer::caFile().string(), ""},
                            {kSmtpConnectTimeoutMs, kMailDeliveryMs}, channel);
    const SmtpEndpoint endpoint{"localhost", server.port(), SmtpSecurity::StartTlsIfOffered};

    EXPECT_THROW(client.send(endpoint, SmtpLogin{kUser, kPassword}, {kUser, {"ops@example.test"}},
                             "Subject: x\r\n\r\nbody\r\n"),
                 SmtpError);
    EXPECT_TRUE(server.credentialsInClear().empty());
}

}  // namespace
}  // namespace qmv::monitor::test_support
