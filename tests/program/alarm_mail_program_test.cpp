// The monitor program itself, headless on the virtual clock, sending its
// alarm mail to a loopback SMTP server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
    // The line of the alarm's cycle tells of the mail handed over; its
    // outcome comes between cycles.
    EXPECT_NE(run.output().find("Sending alarm e-mail"), std::string::npos) << run.output();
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

// A server that never greets holds its mail for the connect time-out (5 s of
// real time, the bound of this test); the cycles go on meanwhile, at their
// interval, and the warning comes after them.
TEST_F(AlarmMailProgramTest, CyclesGoOnWhileTheServerStalls) {
    LoopbackSmtpServer server({"silent"});
    writeSettings(server.port(), "12V Alarm Enable=1\n12V Max=5\n12V Min=0\n");

    ProgramRun run(kProgram, env(14000));
    ASSERT_EQ(run.finish(), 0) << run.output();

    const std::string& out = run.output();
    const auto handedOver = out.find("Sending alarm e-mail");
    const auto warning = out.find("[message box] QMV ORVESTA Warning");
    ASSERT_LT(handedOver, warning) << out;
    ASSERT_NE(warning, std::string::npos) << out;
    EXPECT_GE(count(out.substr(handedOver, warning - handedOver), "| 12V "), 3u) << out;
    // No gap between the lines' times longer than twice Detect Time (1.5 s).
    std::vector<int> seconds;
    for (auto at = out.find(" | SYS "); at != std::string::npos; at = out.find(" | SYS ", at + 1)) {
        const auto start = out.rfind('\n', at) + 1;
        int h = 0, m = 0, sec = 0;
        if (std::sscanf(out.c_str() + start, "%d:%d:%d", &h, &m, &sec) == 3) {
            seconds.push_back(h * 3600 + m * 60 + sec);
        }
    }
    ASSERT_GE(seconds.size(), 8u) << out;
    for (std::size_t n = 1; n < seconds.size(); ++n) EXPECT_LE(seconds[n] - seconds[n - 1], 3);
}

// Under the window the failure's warning is a real modal box that nobody
// closes here; monitoring goes on behind it. The CPU climbs from 20 to 80 °C
// over the minute the run lasts: the last metrics file shows the end of the
// climb only if cycles ran while the box was open (a cycle held by the box
// would write its early reading when the session's end closes it).
TEST_F(AlarmMailProgramTest, UnderTheWindowTheMetricsGoOnWhileTheWarningIsOpen) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
    LoopbackSmtpServer server({"implicit", "refuse"});
    writeSettings(server.port(), "12V Alarm Enable=1\n12V Max=5\n12V Min=0\n");
    std::ifstream in(std::string(QMV_SOURCE_DIR) + "/machines/default/machine.conf");
    std::ostringstream machine;
    for (std::string line; std::getline(in, line);) {
        machine << (line.rfind("cpu-temperature", 0) == 0 ? "cpu-temperature = ramp 20 80 60"
                                                          : line)
                << "\n";
    }
    folder.write("climb/machine.conf", machine.str());
    const std::filesystem::path metricsFile = folder.path() / "qmv.prom";
    auto vars = env(60000);
    vars["QMV_UI"] = "fltk";
    vars["QMV_DEBUG"] = "1";
    vars["QMV_MACHINE"] = (folder.path() / "climb").string();
    vars["QMV_METRICS_FILE"] = metricsFile.string();

    ProgramRun run(kProgram, vars);
    ASSERT_TRUE(run.waitFor("SMTP alarm mail not sent")) << run.output();
    ASSERT_EQ(run.finish(), 0) << run.output();
    // It ran in a window: no headless tray or message-box lines.
    EXPECT_EQ(run.output().find("[tray]"), std::string::npos) << run.output();

    std::ifstream metrics(metricsFile);
    int cpu = 0;
    const std::string name = "qmv_orvesta_temperature_celsius{sensor=\"cpu\"} ";
    for (std::string line; std::getline(metrics, line);) {
        if (line.rfind(name, 0) == 0) cpu = std::stoi(line.substr(name.size()));
    }
    EXPECT_GE(cpu, 75) << run.output();
}

}  // namespace
}  // namespace qmv::test
