// The main window's mail parts on the test platform: AlarmMailer and the
// mail thread with a fake host whose trust store is the loopback server's
// CA, language texts "m<N>", and what reached the debug output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "monitor/notify/mail/AlarmMail.h"
#include "platform/debug/DebugOutput.h"
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TestPlatform.h"

namespace qmv::monitor::test_support {

// The limits of the tests' mails, in real time. Working servers get the
// program's own; the tests of a stalling server shorten them, and such a
// server holds its test no longer than kStallLimits.deliveryMs.
inline constexpr SmtpLimits kStallLimits{300, 600};

class MailRig : public ::testing::Test {
  protected:
    MailRig() {
        for (int n = 1; n < kMessageCount; ++n) {
            tables.MessageTable[n] = {"m" + std::to_string(n), std::to_string(10 + n % 7)};
        }
        tables.MessageTable[143].text = "Mail failed.\\nCheck the mail settings.";
        tables.TitleTable[1] = "Warning";
        p.app.title = "QMV ORVESTA";
        host.env["SSL_CERT_FILE"] = LoopbackSmtpServer::caFile().string();
        settings.EmailAlarm = true;
        settings.SmtpName = kUser;
        settings.SmtpPassword = kPassword;
        settings.SendTo = "ops@example.test";
        previousSink_ = platform::setDebugSink(
            [this](std::string_view text) { debug += std::string(text) + "\n"; });
    }
    ~MailRig() override { platform::setDebugSink(previousSink_); }

    // Points the settings at a server: with authentication, its port is the SSL port.
    void useServer(const LoopbackSmtpServer& server, bool authentication) {
        settings.Smtp = "localhost";
        settings.Authentication = authentication;
        settings.SslPort = server.port();
        mailer = std::make_unique<AlarmMailer>(form, settings, tables, state, alarms, p.app,
                                               courier, transport(server.port()));
    }

    MailTransport transport(int plainPort) const {
        MailTransport t{&host, plainPort};
        t.connectTimeoutMs = limits.connectMs;
        t.deliveryMs = limits.deliveryMs;
        return t;
    }

    // Runs the loop until every mail handed over has its outcome; false
    // when one is still under way after the deadline.
    bool awaitOutcomes() {
        return p.app.runUntil([this] { return courier.underWay() == 0; }, 2 * limits.deliveryMs);
    }

    // MailTo and its outcome: 1 when the server took the mail, 0 when a
    // warning came instead.
    int mailTo(const std::string& body = "<B>body</B>") {
        const std::size_t boxes = p.ui.boxes.size();
        mailer->MailTo(settings.Smtp, settings.SmtpName, body, settings.MailSubject,
                       settings.SendTo, settings.SmtpPassword);
        EXPECT_TRUE(awaitOutcomes());
        return p.ui.boxes.size() == boxes ? 1 : 0;
    }

    // Neither the password nor its wire form was shown or written to the debug output.
    void expectPasswordKept() const {
        for (const std::string& seen : {debug, p.output.str()}) {
            EXPECT_EQ(seen.find(kPassword), std::string::npos) << seen;
            EXPECT_EQ(seen.find(kPasswordBase64), std::string::npos) << seen;
        }
    }

    test::TempFolder folder;
    test::TestPlatform p;
    test::FakeHost host{folder};
    AppSettings settings;
    LanguageTables tables;
    ProcessState state;
    AlarmState alarms;
    TMainFormDesign form{nullptr};
    SmtpLimits limits{kSmtpConnectTimeoutMs, kMailDeliveryMs};
    MailCourier courier{p.app};
    std::unique_ptr<AlarmMailer> mailer;
    std::string debug;

  private:
    platform::DebugSink previousSink_;
};

}  // namespace qmv::monitor::test_support
