// MailTo against a real SMTP server on loopback: the ways to the server that
// the authentication settings choose, what arrives, and the failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Timer.h"
#include "platform/ui/Types.h"
#include "tests/monitor/notify/mail/MailRig.h"

namespace qmv::monitor::test_support {
namespace {

using MailToTest = MailRig;

TEST_F(MailToTest, ImplicitTlsWithLoginDeliversTheHtmlMail) {
    LoopbackSmtpServer server({"implicit", "login"});
    useServer(server, true);
    // Long enough for several encoded words; the quoted comma is not a separator.
    settings.MailSubject = "Alarm on Zürich-7: Lüfterdrehzahl zu niedrig, bitte prüfen! (Gerät 3)";
    settings.SendTo = "ops@example.test, \"Shift, Night\" <night@example.test>";

    // Window messages keep flowing while the mail goes out.
    std::vector<std::string> seenDuringSend;
    p.app.post([&] { seenDuringSend.push_back(form.Message_Lbl->caption()); });

    ASSERT_EQ(mailTo(), 1) << p.output.str() << debug;

    EXPECT_EQ(seenDuringSend, std::vector<std::string>{"m102"});
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    const ReceivedMail& mail = mails[0];
    EXPECT_EQ(mail.login, kUser);
    EXPECT_EQ(mail.envelope,
              (std::vector<std::string>{kUser, "ops@example.test", "night@example.test"}));
    EXPECT_EQ(mail.headers.at("From"), "QMV Alarm <alarm@example.test>");
    EXPECT_EQ(mail.headers.at("To"), "ops@example.test, \"Shift, Night\" <night@example.test>");
    EXPECT_EQ(mail.headers.at("Subject"),
              "Alarm on Zürich-7: Lüfterdrehzahl zu niedrig, bitte prüfen! (Gerät 3)");
    EXPECT_NE(mail.raw.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(mail.headers.at("X-Priority"), "1 (Highest)");
    EXPECT_EQ(mail.headers.at("Importance"), "high");
    EXPECT_EQ(mail.body, "<B>body</B>");
    EXPECT_TRUE(server.clearLines().empty());

    // The message line tells of the sent mail, in the popup size of message 104.
    EXPECT_EQ(form.Message_Lbl->caption(), "m104");
    EXPECT_EQ(alarms.PopupFontSize, 10 + 104 % 7);
    EXPECT_TRUE(settings.EmailAlarm);
    expectPasswordKept();
}

// Every stored SSL method sends inside TLS 1.2 or newer.
TEST_F(MailToTest, EveryEncryptionIndexSendsOverTls) {
    LoopbackSmtpServer server({"implicit", "login"});
    useServer(server, true);
    for (int encryption : {0, 1, 2, 3, 4, -1}) {
        settings.Encryption = encryption;
        EXPECT_EQ(mailTo(), 1) << encryption << p.output.str();
    }
    EXPECT_EQ(server.messages().size(), 6u);
}

struct PlainRouteCase {
    const char* name;
    SmtpServerOptions server;
    bool loginExpected;
    std::vector<std::string> clearLines;  // what the server may read before TLS
};

class MailWithoutAuthentication : public MailRig,
                                  public ::testing::WithParamInterface<PlainRouteCase> {};

// "Authentication" off: STARTTLS when offered, LOGIN only inside TLS and
// only when offered, and plain mail without any login otherwise.
TEST_P(MailWithoutAuthentication, SendsAsTheServerAllows) {
    const PlainRouteCase& c = GetParam();
    LoopbackSmtpServer server(c.server);
    useServer(server, false);

    ASSERT_EQ(mailTo("plain route"), 1) << p.output.str() << debug;

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].body, "plain route");
    EXPECT_EQ(mails[0].login, c.loginExpected ? kUser : "");
    EXPECT_TRUE(server.credentialsInClear().empty());
    if (!c.clearLines.empty()) {
        std::vector<std::string> clear;
        for (const auto& line : server.clearLines())
            clear.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(clear, c.clearLines);
    }
    expectPasswordKept();
}

const std::vector<std::string> kBeforeStartTls{"EHLO", "STARTTLS", "EHLO", "STARTTLS"};

INSTANTIATE_TEST_SUITE_P(
    Routes, MailWithoutAuthentication,
    ::testing::Values(
        PlainRouteCase{"StartTlsAndLogin", {"starttls", "login"}, true, kBeforeStartTls},
        PlainRouteCase{
            "StartTlsWithoutLogin", {"starttls", "none", {}, "PLAIN"}, false, kBeforeStartTls},
        PlainRouteCase{"NoTlsLoginOffered", {"plain", "refuse"}, false, {}},
        PlainRouteCase{"NoTlsNoAuth", {"plain"}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    SmtpServerOptions server;
    bool authentication;
    const char* host;
    bool trustTestCa;
    bool stalls = false;
};

class MailFailure : public MailRig, public ::testing::WithParamInterface<FailureCase> {};

// A failure clears the in-memory "E-mail Alarm" flag and shows message 143
// with its line breaks and the reason, under title 1, with the warning icon;
// nothing arrives.
TEST_P(MailFailure, ClearsTheAlarmFlagAndWarns) {
    const FailureCase& c = GetParam();
    LoopbackSmtpServer server(c.server);
    if (c.stalls) limits = kStallLimits;
    useServer(server, c.authentication);
    settings.Smtp = c.host;
    if (!c.trustTestCa) host.env.erase("SSL_CERT_FILE");
    settings.SendTo = "ops@example.test, refused@example.test";

    EXPECT_EQ(mailTo(), 0);

    EXPECT_FALSE(settings.EmailAlarm);
    EXPECT_TRUE(server.messages().empty());
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    const std::string& text = p.ui.boxes[0].text;
    const std::string warning = "Mail failed.\nCheck the mail settings.\n\n";
    ASSERT_EQ(text.substr(0, warning.size()), warning);
    const std::string reason = text.substr(warning.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(debug.find("not sent: " + reason), std::string::npos) << debug;
    EXPECT_EQ(p.ui.boxes[0].caption, "Warning");
    EXPECT_EQ(p.ui.boxes[0].flags, platform::mb::Ok | platform::mb::IconWarning);
    EXPECT_TRUE(server.credentialsInClear().empty());
    expectPasswordKept();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MailFailure,
    ::testing::Values(
        FailureCase{"LoginRefused", {"implicit", "refuse"}, true, "localhost", true},
        FailureCase{"RecipientRejected",
                    {"implicit", "none", {"refused@example.test"}},
                    true,
                    "localhost",
                    true},
        FailureCase{"UnknownCertificateAuthority", {"implicit"}, true, "localhost", false},
        FailureCase{"HostNameNotInCertificate", {"implicit"}, true, "127.0.0.1", true},
        FailureCase{"StartTlsCertificateUnknown", {"starttls"}, false, "localhost", false},
        FailureCase{"ServerNeverGreets", {"silent"}, true, "localhost", true, true},
        FailureCase{"ServerStallsAfterGreeting", {"stall"}, false, "localhost", true, true},
        FailureCase{"OnlyTls11Offered", {"oldtls"}, true, "localhost", true}),
    [](const auto& info) { return std::string(info.param.name); });

// What is refused before any connection names its reason in the warning
// and on the debug output.
TEST_F(MailToTest, RefusalsBeforeConnectingNameTheirReason) {
    LoopbackSmtpServer server({"implicit"});
    useServer(server, true);
    struct Case {
        const char* host;
        const char* user;
        const char* to;
        const char* reason;
    };
    for (const Case& c : {
             Case{"localhost/x", kUser, "ops@example.test", "is not a host name"},
             Case{"localhost", "", "ops@example.test", "is not a mail address"},
             Case{"localhost", "alarm user", "ops@example.test", "is not a mail address"},
             Case{"localhost", kUser, "ops at example", "is not a mail address"},
         }) {
        settings.EmailAlarm = true;
        settings.Smtp = c.host;
        settings.SmtpName = c.user;
        settings.SendTo = c.to;
        debug.clear();
        EXPECT_EQ(mailTo(), 0) << c.host << " " << c.user << " " << c.to;
        ASSERT_FALSE(p.ui.boxes.empty());
        EXPECT_NE(p.ui.boxes.back().text.find(c.reason), std::string::npos)
            << p.ui.boxes.back().text;
        EXPECT_NE(debug.find(c.reason), std::string::npos) << debug;
    }
    EXPECT_TRUE(server.tlsLines().empty());
}

// TLS below 1.2 is refused whatever "Encryption" holds.
TEST_F(MailToTest, EveryEncryptionIndexRefusesTls11) {
    LoopbackSmtpServer server({"oldtls"});
    useServer(server, true);
    for (int encryption : {0, 1, 2, 3, 4, -1}) {
        settings.EmailAlarm = true;
        settings.Encryption = encryption;
        EXPECT_EQ(mailTo(), 0) << encryption;
    }
    EXPECT_TRUE(server.messages().empty());
    EXPECT_TRUE(server.tlsLines().empty());
}

class StalledServer : public MailRig, public ::testing::WithParamInterface<const char*> {};

// A server that never greets, or greets and then never answers, holds the
// mail no longer than the delivery's deadline; the loop's timers keep
// ticking meanwhile, and the next mail to a working server goes out.
TEST_P(StalledServer, EndsAtTheDeadlineWhileTheLoopGoesOn) {
    LoopbackSmtpServer stalled({GetParam()});
    limits = kStallLimits;
    useServer(stalled, false);
    int ticks = 0;
    platform::Timer timer(nullptr, "Tick", 50, true);
    timer.setOnTimer([&](platform::Timer&) { ++ticks; });
    const int64_t start = p.clock.monotonicMs();

    EXPECT_EQ(mailTo(), 0);

    const int64_t took = p.clock.monotonicMs() - start;
    EXPECT_LE(took, kStallLimits.deliveryMs + 500) << debug;
    EXPECT_GE(ticks, took / 50 - 2) << took;
    ASSERT_EQ(p.ui.boxes.size(), 1u);

    LoopbackSmtpServer working({"implicit"});
    settings.EmailAlarm = true;
    useServer(working, true);
    EXPECT_EQ(mailTo(), 1) << debug;
    EXPECT_EQ(working.messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, StalledServer, ::testing::Values("silent", "stall"));

// The warning waits in the loop (as a window's box does); failures that come
// while it is open are counted on the debug output, not shown in more boxes.
TEST_F(MailToTest, FailuresWhileTheWarningIsOpenAreCountedNotStacked) {
    LoopbackSmtpServer server({"implicit", "refuse"});
    useServer(server, true);
    p.ui.answer = [&](const platform::HeadlessBackend::ShownBox&) {
        if (p.ui.boxes.size() == 1) {
            for (int n = 0; n < 2; ++n) {
                mailer->MailTo(settings.Smtp, settings.SmtpName, "again", settings.MailSubject,
                               settings.SendTo, settings.SmtpPassword);
            }
            EXPECT_TRUE(awaitOutcomes());
        }
        return platform::mb::IdOk;
    };

    EXPECT_EQ(mailTo(), 0);

    EXPECT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_NE(debug.find("failures while the warning is open: 2"), std::string::npos) << debug;
    // Once it is closed, the next failure shows again.
    EXPECT_EQ(mailTo(), 0);
    EXPECT_EQ(p.ui.boxes.size(), 2u);
}

// Subjects of any length arrive as they were, in header lines of at most
// 78 characters wherever they have a blank to fold at.
TEST_F(MailToTest, LongSubjectsAreFoldedAndArriveIntact) {
    LoopbackSmtpServer server({"implicit"});
    useServer(server, true);
    std::string words;
    while (words.size() < 1000) words += "Alarm" + std::to_string(words.size()) + " ";
    words.resize(1000);
    const std::vector<std::string> subjects{words, std::string(1000, 'x'),
                                            "Lüfter " + std::string(990, 'y')};
    for (const auto& subject : subjects) {
        settings.MailSubject = subject;
        ASSERT_EQ(mailTo(), 1) << debug;
    }
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), subjects.size());
    for (std::size_t n = 0; n < subjects.size(); ++n) {
        EXPECT_EQ(mails[n].headers.at("Subject"), subjects[n]);
        const std::string& raw = mails[n].raw;
        const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
        for (std::size_t at = 0, end; at < head.size(); at = end + 2) {
            end = std::min(head.find("\r\n", at), head.size());
            EXPECT_LE(end - at, 78u) << head.substr(at, end - at);
        }
    }
}

TEST_F(MailToTest, ClosedPortFails) {
    LoopbackSmtpServer server({"implicit"});
    useServer(server, true);
    settings.SslPort = closedLoopbackPort();
    EXPECT_EQ(mailTo(), 0);
    EXPECT_FALSE(settings.EmailAlarm);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].caption, "Warning");
}

// A body line that starts with "." and a line far beyond SMTP's line limit
// arrive as they were; no line on the wire is longer than 76 characters.
TEST_F(MailToTest, BodyArrivesByteForByte) {
    LoopbackSmtpServer server({"starttls"});
    useServer(server, false);
    const std::string body = ".starts with a dot\r\n.\r\n" + std::string(3000, 'x') +
                             " trailing blank \r\nä=ü\r\n..\r\nlone\rreturn\ttab";

    ASSERT_EQ(mailTo(body), 1) << p.output.str() << debug;

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].body, body);
    std::size_t longest = 0;
    for (std::size_t at = 0, end; (end = mails[0].raw.find('\n', at)) != std::string::npos;
         at = end + 1) {
        longest = std::max(longest, end - at);
    }
    EXPECT_LE(longest, 77u);  // 76 and the CR
}

// Settings text never reaches the SMTP commands or the headers as syntax: a
// line break in the subject stays inside the subject, and a recipient or
// server name that would smuggle in commands fails the send.
TEST_F(MailToTest, FieldsCannotInjectHeadersOrCommands) {
    LoopbackSmtpServer server({"implicit"});
    useServer(server, true);
    settings.MailSubject = "Alarm\r\nBcc: thief@example.test";
    ASSERT_EQ(mailTo(), 1) << p.output.str();
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers.count("Bcc"), 0u);
    EXPECT_EQ(mails[0].envelope, (std::vector<std::string>{kUser, "ops@example.test"}));

    for (const auto& [host, to] : std::vector<std::pair<std::string, std::string>>{
             {"localhost", "ops@example.test>\r\nRCPT TO:<thief@example.test"},
             {"localhost", "ops@example.test\nthief@example.test"},
             {"thief@localhost", "ops@example.test"},
             {"localhost/x", "ops@example.test"},
         }) {
        settings.EmailAlarm = true;
        settings.Smtp = host;
        settings.SendTo = to;
        EXPECT_EQ(mailTo(), 0) << host << " " << to;
        EXPECT_FALSE(settings.EmailAlarm);
    }
    EXPECT_EQ(server.messages().size(), 1u);
    for (const auto& line : server.tlsLines()) {
        EXPECT_FALSE(line.rfind("RCPT", 0) == 0 && line.find("thief") != std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qmv::monitor::test_support
