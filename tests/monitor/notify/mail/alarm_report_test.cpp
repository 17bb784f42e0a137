// The alarm report through the whole way: the monitor cycle's mail step
// builds it from the main window and a loopback server receives it. Each case
// is one alarm word and the body that must arrive, byte for byte.
#include <gtest/gtest.h>

#include "tests/monitor/notify/mail/MailRig.h"

namespace qmv::monitor::test_support {
namespace {

// The lines of readings with no bit set, as the window below shows them.
constexpr const char kHead[] = "[<B>TESTPC</B>] m98:";
// Stands between the alarm names and the readings, even when no name is listed. Its last blank
// joins the two that open a reading, so three blanks precede the first one.
constexpr const char kGap[] = " <BR><BR> ";
// Blanks count, since the body is compared byte for byte: temperature and voltage lines have one
// before <BR>, fan lines have none. A marked reading differs again: the font tag encloses value,
// unit and m141, and <BR> follows it directly.
constexpr const char kCpu[] = "  m129 45 'C <BR>";
constexpr const char kSys[] = "  m130 38 'C <BR>";
constexpr const char kFan1[] = "  m131 3000 m140<BR>";
constexpr const char kFan2[] = "  m132 2500 m140<BR>";
constexpr const char kV33[] = "  m133 3.31 V <BR>";
constexpr const char kV12[] = "  m134 12.10 V <BR>";
constexpr const char kV5[] = "  m135 -- V <BR>";
constexpr const char kVcore[] = "  m136 1.20 V <BR>";

std::string plainFrom(int first) {
    const char* lines[] = {kCpu, kSys, kFan1, kFan2, kV33, kV12, kV5, kVcore};
    std::string text;
    for (int n = first; n < 8; ++n) text += lines[n];
    return text;
}

// The CPU caption is part of the case because a sensor error shows a text, "Err", in place of a
// number. The other captions are the same for all cases.
struct ReportCase {
    const char* name;
    std::uint32_t alarmWord;
    const char* cpuLabel;
    bool raidMonitor;
    std::string body;
};

class AlarmReportMail : public MailRig, public ::testing::WithParamInterface<ReportCase> {};

// The default options give a server without TLS or login, so the route plays no part in the
// result.
TEST_P(AlarmReportMail, ArrivesAsBuilt) {
    const ReportCase& c = GetParam();
    LoopbackSmtpServer server({});
    useServer(server, false);
    form.CPUTemperture_Lbl->setCaption(c.cpuLabel);
    form.SYSTemperture_Lbl->setCaption("38");
    form.FAN1RPM_Lbl->setCaption("3000");
    form.FAN2RPM_Lbl->setCaption("2500");
    form.V3_Lbl->setCaption("3.31");
    form.V12_Lbl->setCaption("12.10");
    form.V5_Lbl->setCaption("--");
    form.VCore_Lbl->setCaption("1.20");
    // The two cells hold different texts, so a report that swapped the disks would not match the
    // expected body.
    form.StringGrid1->setCell(1, 1, "Normal");
    form.StringGrid1->setCell(2, 1, "Degraded");
    settings.RaidMonitorEnable = c.raidMonitor;
    state.RaidKind = 2;

    // The captions, cells and settings must be in place before this call, as the report is built
    // from them. The server's folder is read after the loop has seen the outcome.
    mailer->sendAlarmReport(c.alarmWord);
    ASSERT_TRUE(awaitOutcomes());

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u) << p.output.str();
    EXPECT_EQ(mails[0].body, c.body);
}

// Names follow bit order, lowest first: (1u << 12) | (1u << 4) lists m58 for bit 4 before m68 for
// bit 12. The names for bits 2, 3 and 4 carry a comma, those for 8, 12, 18 and 19 do not. Bit 3, a
// low value, is blue where the other listed names are red. Bits 0 and 1 leave no trace in the
// body. Bit 18 puts m99 in the head even with the RAID monitor off, but its disk line needs the
// monitor on.
INSTANTIATE_TEST_SUITE_P(
    Words, AlarmReportMail,
    ::testing::Values(
        ReportCase{"CpuSensorError", 1u << 2, "Err", false,
                   std::string(kHead) + "<font color=red> m54,</font>" + kGap +
                       "  m129 <font color=red>Err 'C m141</font><BR>" + plainFrom(1)},
        ReportCase{"OnlyCpuLow", 1u << 3, "45", false,
                   std::string(kHead) + "<font color=blue> m56,</font>" + kGap +
                       "  m129 <font color=blue>45 'C m141</font><BR>" + plainFrom(1)},
        ReportCase{"SystemFanHighHasNoComma", 1u << 8, "45", false,
                   std::string(kHead) + "<font color=red> m64</font>" + kGap + kCpu + kSys + kFan1 +
                       "  m132 <font color=red>2500 m140 m141</font><BR>" + plainFrom(4)},
        ReportCase{"OnlySecondSystemHigh", 1u << 0, "45", false,
                   std::string(kHead) + kGap + plainFrom(0)},
        ReportCase{"OnlySecondSystemLow", 1u << 1, "45", false,
                   std::string(kHead) + kGap + plainFrom(0)},
        ReportCase{"SystemHighAnd12VoltHighInBitOrder", (1u << 12) | (1u << 4), "45", false,
                   std::string(kHead) + "<font color=red> m58,</font><font color=red> m68</font>" +
                       kGap + kCpu + "  m130 <font color=red>38 'C m141</font><BR>" + kFan1 +
                       kFan2 + kV33 + "  m134 <font color=red>12.10 V m141</font><BR>" + kV5 +
                       kVcore},
        ReportCase{"RaidNormal", 0, "45", true,
                   std::string(kHead) + kGap + plainFrom(0) + "  m139 Normal<BR>"},
        ReportCase{"BothRaidDisksDown", (1u << 18) | (1u << 19), "45", true,
                   std::string(kHead) + "<font color=red> m99</font><font color=red> m100</font>" +
                       kGap + plainFrom(0) + "  m137 <font color=red>Normal m141</font><BR>" +
                       "  m138 <font color=red>Degraded m141</font><BR>"},
        ReportCase{"RaidMonitorOffHasNoRaidLine", 1u << 18, "45", false,
                   std::string(kHead) + "<font color=red> m99</font>" + kGap + plainFrom(0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmv::monitor::test_support
