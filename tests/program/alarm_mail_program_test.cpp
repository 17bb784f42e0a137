// The monitor program itself, headless on the virtual clock, sending its
// alarm mail to a loopback SMTP server.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildSettings.h"
#include "monitor/settings/Wcdescomp.h"
#include "tests/monitor/notify/mail/LoopbackSmtpServer.h"
#include "tests/program/ProgramFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

namespace qmv::test {
namespace {

using monitor::test_support::kPassword;
using monitor::test_support::kUser;
using monitor::test_support::LoopbackSmtpServer;

const std::string kProgram = std::string(QMV_BIN_DIR) + "/QMV ORVESTA";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class AlarmMailProgramTest : public ::testing::Test {
  protected:
    // E-mail alarms through the server on port, with authentication (implicit
    // TLS) and the given alarm limits.
    void writeSettings(int port, const std::string& alarmSection) {
        monitor::TWCDESComp cipher;
        auto secret = [&](const std::string& plain) {
            return cipher.EncryStrHex(plain, build::CipherKey);
        };
        folder.write("appdata/QMV ORVESTA/QMV ORVESTA.ini",
                     "[Monitor]\nTemperature Monitor Enable=1\nFan Monitor Enable=0\n"
                     "Voltage Monitor Enable=1\nRAID Monitor Enable=0\n"
                     "[Alarm]\nE-mail Alarm=1\nPopup Message Alarm=0\nPopup Window Alarm=0\n" +
                         alarmSection + "[Email]\nAuthentication=1\nEncryption=4\nSSL Port=" +
                         std::to_string(port) + "\nSMTP=" + secret("localhost") +
                         "\nSMTPName=" + secret(kUser) + "\nSMTPPassword=" + secret(kPassword) +
                         "\nSendTo=" + secret("ops@example.test") +
                         "\nMailSubject=" + secret("Alarm on the test PC") + "\n");
    }

    std::map<std::string, std::string> env(int64_t stopAfterMs) const {
        return programEnvironment(folder.path(),
                                  {{"QMV_STOP_AFTER", std::to_string(stopAfterMs)},
                                   {"SSL_CERT_FILE", LoopbackSmtpServer::caFile().string()}});
    }

    TempFolder folder;
};

TEST_F(AlarmMailProgramTest, CpuAlarmMailArrives) {
    LoopbackSmtpServer server({"implicit", "login"});
    writeSettings(server.port(), "CPU Temperature Alarm Enable=1\nCPU Max=20\nCPU Min=0\n");

    ProgramRun run(kProgram, env(20000));
    ASSERT_EQ(run.finish(), 0) << run.output();

    // The CPU item fires once and then stays latched: one mail.
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u) << run.output();
    EXPECT_EQ(mails[0].login, kUser);
    EXPECT_EQ(mails[0].headers.at("From"), "QMV Alarm <alarm@example.test>");
    EXPECT_EQ(mails[0].headers.at("Subject"), "Alarm on the test PC");
    EXPECT_NE(mails[0].body.find("] Hardware alarm:<font color=red> CPU temperature too high,"),
              std::string::npos)
        << mails[0].body;
    EXPECT_TRUE(server.clearLines().empty());
    EXPECT_NE(run.output().find("Alarm e-mail sent"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("[message box]"), std::string::npos) << run.output();
}

// A voltage alarm fires again every third cycle; after the first mail fails
// no further mail is tried and the warning shows once.
TEST_F(AlarmMailProgramTest, AfterAFailedSendTheNextAlarmsSendNothing) {
    LoopbackSmtpServer server({"implicit", "refuse"});
    writeSettings(server.port(), "12V Alarm Enable=1\n12V Max=5\n12V Min=0\n");

    ProgramRun run(kProgram, env(30000));
    ASSERT_EQ(run.finish(), 0) << run.output();

    const std::string& out = run.output();
    EXPECT_EQ(count(out,
                    "[message box] QMV ORVESTA Warning: The alarm e-mail could not be sent.\n"
                    "E-mail alarms are switched off"),
              1u)
        << out;
    EXPECT_GE(count(out, "12 V voltage too high"), 3u) << out;
    EXPECT_TRUE(server.messages().empty());
    const auto lines = server.tlsLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AUTH LOGIN"), 1) << out;
}

}  // namespace
}  // namespace qmv::test
