/*
 * Lays out the settings dialog in code: tables and constants give the positions, small helpers
 * create a control, parent it and set its bounds and text, and the constructor runs one build
 * method per group. Each build method creates its group box first, because the controls after it
 * take that box as their parent and their coordinates count from it. The results go into the
 * public fields of the design class, those of the alarm table through pointers to members and the
 * rest directly. The constructor numbers the tab order last, when every pointer it lists is set.
 */
#include "monitor/forms/KRSetFormDesign.h"

#include <string>
#include <type_traits>
#include <vector>

#include "monitor/forms/Pictures.h"

namespace qmv::monitor {

namespace {

using platform::CheckBox;
using platform::Control;
using platform::Edit;
using platform::Label;
using platform::Rect;
using Design = TKRSetFormDesign;

constexpr int kClientWidth = 614;
constexpr int kClientHeight = 525;

// Groups: monitor and transparency on the left, the e-mail group with its
// password panel beside them; the alarm table below, with the alarm channels,
// the log, the language and the buttons to its right.
constexpr Rect kMonitorGroup{8, 8, 161, 137};
constexpr Rect kTransparentGroup{8, 152, 161, 97};
// The e-mail group and the password panel both use this rectangle, so they cover each other
// exactly, and a change here moves both.
constexpr Rect kEmailGroup{176, 8, 345, 241};
constexpr Rect kAlarmItemGroup{8, 256, 456, 242};
constexpr Rect kAlarmTypeGroup{472, 256, 134, 84};
constexpr Rect kLogGroup{472, 344, 134, 98};
constexpr Rect kLanguage{472, 450, 134, 21};
constexpr Rect kOkButton{472, 490, 64, 25};
constexpr Rect kCancelButton{542, 490, 64, 25};

// Standard control heights and the offsets that line a label or a check box
// up with an edit on the same line.
constexpr int kEditHeight = 21;
constexpr int kLabelHeight = 13;
constexpr int kCheckHeight = 17;
constexpr int kButtonHeight = 25;
constexpr int kLabelOffset = 4;
constexpr int kCheckOffset = 2;

// Monitor group: the detect time line, then the four enables.
constexpr Rect kDetectTimeLabel{8, 22, 68, kLabelHeight};
constexpr Rect kDetectTimeEdit{80, 18, 72, kEditHeight};
constexpr int kEnableTop = 46;
constexpr int kEnablePitch = 22;
constexpr int kEnableLeft = 8;
constexpr int kEnableWidth = 145;

// Alarm table: one line per item, columns left to right.
constexpr int kAlarmFirstLine = 18;
constexpr int kAlarmLinePitch = 24;
// Only the horizontal part of a rectangle. The vertical part comes from a line, so controls of the
// same column line up on every row.
struct Column {
    int left;
    int width;
};
// Read from left to right, a line says minimum < item < maximum, then the tolerance. Each column
// starts just after the one before ends: the minimum edit covers 192 to 236 and the row heading
// begins at 240. The last ends at 416 + 32 = 448, inside the group's 456, so widening one column
// means moving those to its right.
constexpr Column kAlarmCheck{8, 156};
constexpr Column kMinHeading{168, 20};
constexpr Column kMinEdit{192, 44};
constexpr Column kRowHeading{240, 52};
constexpr Column kMaxEdit{294, 44};
constexpr Column kMaxHeading{342, 22};
constexpr Column kToleranceHeading{368, 46};
constexpr Column kToleranceEdit{416, 32};

// The second system sensor exists on few boards: its row is hidden and
// placed last, so that no gap shows among the visible rows.
constexpr int kLocalLine = 8;

// The pointers to members name fields of the design without needing a dialog object, so the table
// can be constant and the build loop can fill the fields of the dialog being built.
struct AlarmRow {
    const char* item;  // "CPU": AlarmCPU_chk, MinCPU_Edit, MaxCPU_Edit, CPUTolerance_Edit
    const char* alarmCaption;
    // Goes with toleranceEdit: both are null or neither is. The build loop tests only
    // toleranceEdit, and a null text beside a real edit would be turned into a std::string, which
    // is undefined behaviour.
    const char* toleranceText;  // null for the voltages, which have no tolerance
    int line;
    bool alarmChecked;
    CheckBox* Design::*alarm;
    Edit* Design::*minEdit;
    Edit* Design::*maxEdit;
    Edit* Design::*toleranceEdit;
};

const AlarmRow kAlarmRows[] = {
    {"CPU", "CPU Temperature Alarm", "3", 0, false, &Design::AlarmCPU_chk, &Design::MinCPU_Edit,
     &Design::MaxCPU_Edit, &Design::CPUTolerance_Edit},
    {"SYS", "System1 Temperature Alarm", "3", 1, false, &Design::AlarmSYS_chk, &Design::MinSYS_Edit,
     &Design::MaxSYS_Edit, &Design::SYSTolerance_Edit},
    {"Local", "System2 Temperature Alarm", "3", kLocalLine, false, &Design::AlarmLocal_chk,
     &Design::MinLocal_Edit, &Design::MaxLocal_Edit, &Design::LocalTolerance_Edit},
    {"FAN1", "CPU Fan Alarm", "30", 2, false, &Design::AlarmFAN1_chk, &Design::MinFAN1_Edit,
     &Design::MaxFAN1_Edit, &Design::FAN1Tolerance_Edit},
    {"FAN2", "System Fan Alarm", "30", 3, false, &Design::AlarmFAN2_chk, &Design::MinFAN2_Edit,
     &Design::MaxFAN2_Edit, &Design::FAN2Tolerance_Edit},
    {"V3", "3.3 V Alarm", nullptr, 4, false, &Design::AlarmV3_chk, &Design::MinV3_Edit,
     &Design::MaxV3_Edit, nullptr},
    // The 5 V item is read on few chips; elsewhere it keeps this state.
    {"V5", "5 V Alarm", nullptr, 5, true, &Design::AlarmV5_chk, &Design::MinV5_Edit,
     &Design::MaxV5_Edit, nullptr},
    {"V12", "12 V Alarm", nullptr, 6, false, &Design::AlarmV12_chk, &Design::MinV12_Edit,
     &Design::MaxV12_Edit, nullptr},
    {"Vcore", "Vcore Alarm", nullptr, 7, false, &Design::AlarmVcore_chk, &Design::MinVcore_Edit,
     &Design::MaxVcore_Edit, nullptr},
};

// Headings of the alarm lines. The numbers in the names follow the lines;
// the 5 V line has its own names and the hidden line takes those left over.
struct Heading {
    int line;
    const char* name;
    Label* Design::*label;
    const char* caption;
};

const Heading kRowHeadings[] = {
    {0, "Label_1", &Design::Label_1, "< CPU  <"},
    {1, "Label_2", &Design::Label_2, "<  SYS  <"},
    {2, "Label_3", &Design::Label_3, "< FAN1 <"},
    {3, "Label_4", &Design::Label_4, "< FAN2 <"},
    {4, "Label_5", &Design::Label_5, "< 3.3V <"},
    {5, "Label_6", &Design::Label_6, "<  5V  <"},
    {6, "Label_7", &Design::Label_7, "< 12V  <"},
    {7, "Label_8", &Design::Label_8, "< Vcore <"},
    {kLocalLine, "Label_9", &Design::Label_9, "< SYS2 <"},
};

const Heading kMinHeadings[] = {
    {0, "MinLabel_1", &Design::MinLabel_1, "Min"},
    {1, "MinLabel_2", &Design::MinLabel_2, "Min"},
    {2, "MinLabel_3", &Design::MinLabel_3, "Min"},
    {3, "MinLabel_4", &Design::MinLabel_4, "Min"},
    {4, "MinLabel_5", &Design::MinLabel_5, "Min"},
    {5, "MinLabel_V5", &Design::MinLabel_V5, "Min"},
    {6, "MinLabel_7", &Design::MinLabel_7, "Min"},
    {7, "MinLabel_8", &Design::MinLabel_8, "Min"},
    {kLocalLine, "MinLabel_9", &Design::MinLabel_9, "Min"},
};

// The hidden line gets MaxLabel_6 because the 5 V line leaves that number free, while MaxLabel_9
// is the "Max" label of the log group.
const Heading kMaxHeadings[] = {
    {0, "MaxLabel_1", &Design::MaxLabel_1, "Max"},
    {1, "MaxLabel_2", &Design::MaxLabel_2, "Max"},
    {2, "MaxLabel_3", &Design::MaxLabel_3, "Max"},
    {3, "MaxLabel_4", &Design::MaxLabel_4, "Max"},
    {4, "MaxLabel_5", &Design::MaxLabel_5, "Max"},
    {5, "MaxLabel_V5", &Design::MaxLabel_V5, "Max"},
    {6, "MaxLabel_7", &Design::MaxLabel_7, "Max"},
    {7, "MaxLabel_8", &Design::MaxLabel_8, "Max"},
    {kLocalLine, "MaxLabel_6", &Design::MaxLabel_6, "Max"},
};

const Heading kToleranceHeadings[] = {
    {0, "ToleranceLabel_1", &Design::ToleranceLabel_1, "Tolerance"},
    {1, "ToleranceLabel_2", &Design::ToleranceLabel_2, "Tolerance"},
    {2, "ToleranceLabel_3", &Design::ToleranceLabel_3, "Tolerance"},
    {3, "ToleranceLabel_4", &Design::ToleranceLabel_4, "Tolerance"},
    {kLocalLine, "ToleranceLabel_5", &Design::ToleranceLabel_5, "Tolerance"},
};

// Everything on the hidden line starts hidden.
template <class T>
T* onLine(T* control, int line) {
    // Returning the control lets a call wrap add(), with the result still going straight into a
    // field of the right type.
    control->setVisible(line != kLocalLine);
    return control;
}

int alarmLineTop(int line) {
    return kAlarmFirstLine + line * kAlarmLinePitch;
}

Rect editAt(Column column, int line) {
    return {column.left, alarmLineTop(line), column.width, kEditHeight};
}
Rect labelAt(Column column, int line) {
    return {column.left, alarmLineTop(line) + kLabelOffset, column.width, kLabelHeight};
}
// The same centring for a 17-pixel check box: (21 - 17) / 2 gives the offset of 2.
Rect checkAt(Column column, int line) {
    return {column.left, alarmLineTop(line) + kCheckOffset, column.width, kCheckHeight};
}

constexpr Rect kAlarmChannel{8, 18, 118, kCheckHeight};
constexpr int kAlarmChannelPitch = 22;

// Log group: enable and "Open Log"; record time in minutes; maximum age in days.
constexpr Rect kLogEnable{8, 20, 58, kCheckHeight};
constexpr Rect kOpenLog{68, 16, 58, 23};
constexpr Rect kLogTimeEdit{8, 46, 40, kEditHeight};
constexpr Rect kLogTimeUnit{52, 50, 30, kLabelHeight};
constexpr Rect kLogMaxLabel{8, 76, 22, kLabelHeight};
constexpr Rect kLogMaxTimeEdit{34, 72, 40, kEditHeight};
constexpr Rect kLogMaxTimeUnit{78, 76, 30, kLabelHeight};

// Transparency in percent, with its range written under the track bar ends.
constexpr Rect kTrackBar{8, 18, 145, 45};
constexpr Rect kTrackBarMinLabel{14, 66, 8, kLabelHeight};
constexpr Rect kTrackBarMaxLabel{138, 66, 14, kLabelHeight};
constexpr int kTransparentMax = 90;
// Serves as line step, page step and tick spacing at once. It divides the range of 90 evenly, so
// the last tick falls on the maximum.
constexpr int kTransparentStep = 10;

// E-mail group: server, user and password on the left with the SSL choices
// beside them; recipient, subject and the hidden alarm message below.
constexpr int kEmailFirstLine = 16;
constexpr int kEmailLinePitch = 40;
constexpr int kEmailEditBelowLabel = 15;
constexpr Column kEmailLeft{8, 200};
constexpr Column kEmailRight{216, 120};
constexpr Rect kSslPortLabel{216, 75, 34, kLabelHeight};
constexpr Rect kSslPortEdit{256, 71, 80, kEditHeight};
constexpr Rect kToAddressEdit{8, 151, 240, kEditHeight};
constexpr Rect kTestButton{256, 150, 80, 23};
constexpr Rect kMailSubjectLabel{8, 176, 100, kLabelHeight};
constexpr Rect kPcNameLabel{112, 176, 224, kLabelHeight};
constexpr Rect kMailSubjectEdit{8, 191, 328, kEditHeight};
constexpr Rect kAlarmMessageLabel{8, 220, 80, kLabelHeight};
constexpr Rect kAlarmMessageEdit{92, 216, 244, kEditHeight};
// Unlike the constexpr rectangles, this vector is filled at run time during static initialization,
// so a static object in another file must not construct the dialog, or the list might still be
// empty.
const std::vector<std::string> kEncryptions{"None", "SSLv2", "SSLv23", "SSLv3", "TLSv1"};

Rect emailLabel(Column column, int line) {
    return {column.left, kEmailFirstLine + line * kEmailLinePitch, column.width, kLabelHeight};
}
Rect emailEdit(Column column, int line) {
    return {column.left, kEmailFirstLine + line * kEmailLinePitch + kEmailEditBelowLabel,
            column.width, kEditHeight};
}
Rect emailCheck(Column column, int line) {
    return {column.left,
            kEmailFirstLine + line * kEmailLinePitch + kEmailEditBelowLabel + kCheckOffset,
            column.width, kCheckHeight};
}

// Password panel: the padlock strip on top, then labelled fields.
constexpr Rect kPadlock{8, 18, kPadlockPictureSize.width, kPadlockPictureSize.height};
constexpr Column kPanelLabel{8, 124};
constexpr Column kPanelField{136, 140};
// These are tops in pixels, not line numbers as in the alarm table and the e-mail group, so
// panelLabel() and panelField() use them without a pitch. The padlock starts at 18, so a picture
// taller than 46 pixels would reach into the password line at 64.
constexpr int kPasswordLine = 64;
constexpr int kChangeLine = 92;
constexpr int kNewPasswordLine = 116;
constexpr int kConfirmLine = 144;
constexpr int kOpenButtonLine = 180;
constexpr char kHiddenChar = '*';

Rect panelLabel(int line) {
    return {kPanelLabel.left, line + kLabelOffset, kPanelLabel.width, kLabelHeight};
}
// The height is a parameter because edits, a check box and a button share this column.
Rect panelField(int line, int height) {
    return {kPanelField.left, line, kPanelField.width, height};
}

template <class T>
T* add(platform::Form& form, const std::string& name, Control& parent, Rect bounds,
       const std::string& caption = {}) {
    // The form and the parent are separate arguments: the control is always made through the form,
    // while the parent may be a group box, and the bounds count from that parent.
    T& control = form.make<T>(name);
    control.setParent(&parent);
    control.setBounds(bounds);
    control.setCaption(caption);
    // Decided at compile time by exact type, so a class derived from Edit would not match and
    // would keep its own colour.
    if constexpr (std::is_same_v<T, Edit> || std::is_same_v<T, platform::ComboBox>) {
        control.setColor(platform::colors::Window);
    }
    return &control;
}

// The SMTP password and the three password fields of the panel all come from here, so they share
// one mask character.
Edit* addPasswordEdit(platform::Form& form, const std::string& name, Control& parent, Rect bounds) {
    Edit* edit = add<Edit>(form, name, parent, bounds);
    edit->passwordChar = kHiddenChar;
    return edit;
}

}  // namespace

TKRSetFormDesign::TKRSetFormDesign(platform::Component* owner)
    : Form(owner, "KRSetForm", "TKRSetForm") {
    setCaption("Setting");
    borderStyle = platform::BorderStyle::Dialog;
    position = platform::FormPosition::ScreenCenter;
    setClientSize(kClientWidth, kClientHeight);

    buildMonitorGroup();
    buildAlarmItemGroup();
    buildAlarmTypeGroup();
    buildLogGroup();
    buildTransparentGroup();
    Language_cmb = add<platform::ComboBox>(*this, "Language_cmb", *this, kLanguage, "English");
    buildEmailGroup();
    // Created after the e-mail group so that it lies above it.
    buildLoginPanel();
    OK_cmd = add<platform::Button>(*this, "OK_cmd", *this, kOkButton, "&OK");
    Cancel_cmd = add<platform::Button>(*this, "Cancel_cmd", *this, kCancelButton, "&Cancel");

    // Tab goes down the left column, through the e-mail settings (the panel
    // or the group, whichever shows), then the alarm table and the column
    // to its right.
    Control* const tabOrder[] = {MonitorGBox,   TransparentGBox, LoginGBox, EmailGBox,
                                 AlarmItemGBox, AlarmTypeGBox,   LogGBox,   Language_cmb,
                                 OK_cmd,        Cancel_cmd};
    // The numbers, 0 to 9, come from the place in the list, so a new control is inserted where Tab
    // should reach it. The list copies the pointers as they are at this moment; before the build
    // calls they would still be null and the loop would dereference them.
    int order = 0;
    for (Control* control : tabOrder) control->setTabOrder(order++);
}

void TKRSetFormDesign::buildMonitorGroup() {
    MonitorGBox =
        add<platform::GroupBox>(*this, "MonitorGBox", *this, kMonitorGroup, "Monitor Settings");
    DetectTime_Lbl =
        add<Label>(*this, "DetectTime_Lbl", *MonitorGBox, kDetectTimeLabel, "Detect T(ms) ");
    DetectTime_Edit = add<Edit>(*this, "DetectTime_Edit", *MonitorGBox, kDetectTimeEdit, "1000");
    int line = 0;
    // Each call takes the next line, so the order of the calls below is the order on screen, with
    // tops of 46, 68, 90 and 112. The counter is captured by reference, so it carries over from
    // call to call.
    auto enable = [&](const std::string& name, const std::string& caption) {
        const Rect bounds{kEnableLeft, kEnableTop + line++ * kEnablePitch, kEnableWidth,
                          kCheckHeight};
        return add<CheckBox>(*this, name, *MonitorGBox, bounds, caption);
    };
    TempertureDetect_chk = enable("TempertureDetect_chk", "Temperature");
    FANDetect_chk = enable("FANDetect_chk", "Fan Speed");
    VolDetect_chk = enable("VolDetect_chk", "Voltage");
    RAIDDetect_chk = enable("RAIDDetect_chk", "RAID");
}

void TKRSetFormDesign::buildAlarmItemGroup() {
    AlarmItemGBox =
        add<platform::GroupBox>(*this, "AlarmItemGBox", *this, kAlarmItemGroup, "Alarm Settings");
    for (const AlarmRow& row : kAlarmRows) {
        // A std::string is needed to join the names with +: "Min" + item + "_Edit" gives
        // "MinCPU_Edit" for the first row, whereas plain character pointers cannot be added.
        const std::string item = row.item;
        auto edit = [&](const std::string& name, Column column, const char* text) {
            return onLine(add<Edit>(*this, name, *AlarmItemGBox, editAt(column, row.line), text),
                          row.line);
        };
        CheckBox* alarm = add<CheckBox>(*this, "Alarm" + item + "_chk", *AlarmItemGBox,
                                        checkAt(kAlarmCheck, row.line), row.alarmCaption);
        alarm->setChecked(row.alarmChecked);
        // The expression this->*row.alarm is the field the row points to in this dialog; for the
        // first row the statement assigns AlarmCPU_chk.
        this->*row.alarm = onLine(alarm, row.line);
        this->*row.minEdit = edit("Min" + item + "_Edit", kMinEdit, "0");
        this->*row.maxEdit = edit("Max" + item + "_Edit", kMaxEdit, "0");
        // Rows without a tolerance skip this, so nothing is written through a null pointer to
        // member.
        if (row.toleranceEdit != nullptr) {
            this->*row.toleranceEdit =
                edit(item + "Tolerance_Edit", kToleranceEdit, row.toleranceText);
        }
    }
    // The table is taken as a reference to an array, which keeps its length for the loop. That
    // lets one lambda serve tables of nine entries and the tolerance table of five.
    auto headings = [this](const auto& table, Column column) {
        for (const Heading& h : table) {
            this->*h.label = onLine(
                add<Label>(*this, h.name, *AlarmItemGBox, labelAt(column, h.line), h.caption),
                h.line);
        }
    };
    headings(kRowHeadings, kRowHeading);
    headings(kMinHeadings, kMinHeading);
    headings(kMaxHeadings, kMaxHeading);
    headings(kToleranceHeadings, kToleranceHeading);
}

void TKRSetFormDesign::buildAlarmTypeGroup() {
    AlarmTypeGBox = add<platform::GroupBox>(*this, "AlarmTypeGBox", *this, kAlarmTypeGroup,
                                            "Alarm Message Settings");
    int line = 0;
    // Works on a copy of kAlarmChannel and moves it down by 22 per call, which gives tops of 18,
    // 40 and 62. The third box ends at 79, inside the 84-pixel group.
    auto channel = [&](const std::string& name, const std::string& caption) {
        Rect bounds = kAlarmChannel;
        bounds.top += line++ * kAlarmChannelPitch;
        return add<CheckBox>(*this, name, *AlarmTypeGBox, bounds, caption);
    };
    Alarm_Popup_Msg_chk = channel("Alarm_Popup_Msg_chk", "Popup message alarm");
    Alarm_Popup_Window_chk = channel("Alarm_Popup_Window_chk", "Popup window alarm");
    Alarm_Email_chk = channel("Alarm_Email_chk", "E-mail alarm");
}

void TKRSetFormDesign::buildLogGroup() {
    LogGBox = add<platform::GroupBox>(*this, "LogGBox", *this, kLogGroup, "Log");
    LogEnable_chk = add<CheckBox>(*this, "LogEnable_chk", *LogGBox, kLogEnable, "Enable");
    LogTime_Edit = add<Edit>(*this, "LogTime_Edit", *LogGBox, kLogTimeEdit, "1");
    Label_12 = add<Label>(*this, "Label_12", *LogGBox, kLogTimeUnit, "Min");
    OpenLog_cmd = add<platform::Button>(*this, "OpenLog_cmd", *LogGBox, kOpenLog, "Open Log");
    MaxLabel_9 = add<Label>(*this, "MaxLabel_9", *LogGBox, kLogMaxLabel, "Max");
    LogMaxTime_Edit = add<Edit>(*this, "LogMaxTime_Edit", *LogGBox, kLogMaxTimeEdit, "45");
    LogDay_lbl = add<Label>(*this, "LogDay_lbl", *LogGBox, kLogMaxTimeUnit, "day");
}

void TKRSetFormDesign::buildTransparentGroup() {
    TransparentGBox = add<platform::GroupBox>(*this, "TransparentGBox", *this, kTransparentGroup,
                                              "Form Transparent");
    TransparentTrackBar =
        add<platform::TrackBar>(*this, "TransparentTrackBar", *TransparentGBox, kTrackBar);
    TransparentTrackBar->min = 0;
    TransparentTrackBar->max = kTransparentMax;
    TransparentTrackBar->lineSize = kTransparentStep;
    TransparentTrackBar->pageSize = kTransparentStep;
    TransparentTrackBar->frequency = kTransparentStep;
    Label_10 = add<Label>(*this, "Label_10", *TransparentGBox, kTrackBarMinLabel, "0");
    // The caption is a literal, so it has to be changed together with kTransparentMax.
    Label_11 = add<Label>(*this, "Label_11", *TransparentGBox, kTrackBarMaxLabel, "90");
}

void TKRSetFormDesign::buildEmailGroup() {
    EmailGBox = add<platform::GroupBox>(*this, "EmailGBox", *this, kEmailGroup, "Email Settings");
    // Bound only after EmailGBox is assigned, because the pointer is still null before that.
    Control& group = *EmailGBox;
    SMTPService_lbl = add<Label>(*this, "SMTPService_lbl", group, emailLabel(kEmailLeft, 0),
                                 "SMTP Server (ip or domain name):");
    SMTP_Edit = add<Edit>(*this, "SMTP_Edit", group, emailEdit(kEmailLeft, 0));
    SMTPUserName_lbl =
        add<Label>(*this, "SMTPUserName_lbl", group, emailLabel(kEmailLeft, 1), "SMTP User Name:");
    SMTPName_Edit = add<Edit>(*this, "SMTPName_Edit", group, emailEdit(kEmailLeft, 1));
    SMTPPassword_lbl =
        add<Label>(*this, "SMTPPassword_lbl", group, emailLabel(kEmailLeft, 2), "SMTP Password:");
    SMTPPassword_Edit =
        addPasswordEdit(*this, "SMTPPassword_Edit", group, emailEdit(kEmailLeft, 2));

    SSL_lbl = add<Label>(*this, "SSL_lbl", group, emailLabel(kEmailRight, 0), "SSL");
    SSLEnable_chk =
        add<CheckBox>(*this, "SSLEnable_chk", group, emailCheck(kEmailRight, 0), "Authentication");
    SSLPort_lbl = add<Label>(*this, "SSLPort_lbl", group, kSslPortLabel, "Port:");
    // Digits only and right-aligned are window styles TKRSetForm adds on creation.
    SSLPort_Edit = add<Edit>(*this, "SSLPort_Edit", group, kSslPortEdit, "465");
    SSLEncry_lbl =
        add<Label>(*this, "SSLEncry_lbl", group, emailLabel(kEmailRight, 2), "Encryption:");
    SSLEncry_cmb = add<platform::ComboBox>(*this, "SSLEncry_cmb", group, emailEdit(kEmailRight, 2));
    SSLEncry_cmb->setItems(kEncryptions);

    Test_cmd = add<platform::Button>(*this, "Test_cmd", group, kTestButton, "Test");
    MailAddress_lbl = add<Label>(*this, "MailAddress_lbl", group, emailLabel(kEmailLeft, 3),
                                 "Send To (mail address):");
    ToAddress_Edit = add<Edit>(*this, "ToAddress_Edit", group, kToAddressEdit);
    MailSubject_lbl =
        add<Label>(*this, "MailSubject_lbl", group, kMailSubjectLabel, "Mail Subject:");
    MailSubject_Edit = add<Edit>(*this, "MailSubject_Edit", group, kMailSubjectEdit);
    // Clicking it puts the computer name in front of the subject.
    PCName_lbl = add<Label>(*this, "PCName_lbl", group, kPcNameLabel, "PCName_lbl");
    // The font is taken as a copy, changed and set back, so only the colour differs from what the
    // label had.
    platform::Font link = PCName_lbl->font();
    link.color = platform::colors::Blue;
    PCName_lbl->setFont(link);

    // Carries the popup text through the dialog; not edited by the user.
    Label6 = add<Label>(*this, "Label6", group, kAlarmMessageLabel, "Alarm Message:");
    AlarmMessage_Edit = add<Edit>(*this, "AlarmMessage_Edit", group, kAlarmMessageEdit);
    // The label and the edit are siblings in the group, so each has to be hidden on its own.
    Label6->setVisible(false);
    AlarmMessage_Edit->setVisible(false);
}

void TKRSetFormDesign::buildLoginPanel() {
    // Has the same rectangle and title as the e-mail group, so switching between the two leaves
    // the frame and its caption in place.
    LoginGBox = add<platform::GroupBox>(*this, "LoginGBox", *this, kEmailGroup, "Email Settings");
    Control& panel = *LoginGBox;
    Image1 = add<platform::Image>(*this, "Image1", panel, kPadlock);
    Image1->transparent = true;
    Image1->setPicture(padlockPicture());

    Password_lbl = add<Label>(*this, "Password_lbl", panel, panelLabel(kPasswordLine), "Password:");
    edPasswd = addPasswordEdit(*this, "edPasswd", panel, panelField(kPasswordLine, kEditHeight));
    ChangePass_chk = add<CheckBox>(*this, "ChangePass_chk", panel,
                                   panelField(kChangeLine, kCheckHeight), "Change Password");
    NewPassword_lbl =
        add<Label>(*this, "NewPassword_lbl", panel, panelLabel(kNewPasswordLine), "New Password:");
    N1Password_txt =
        addPasswordEdit(*this, "N1Password_txt", panel, panelField(kNewPasswordLine, kEditHeight));
    ConfirmPassword_lbl = add<Label>(*this, "ConfirmPassword_lbl", panel, panelLabel(kConfirmLine),
                                     "Confirm New Password:");
    N2Password_txt =
        addPasswordEdit(*this, "N2Password_txt", panel, panelField(kConfirmLine, kEditHeight));
    // New passwords are typed only in change mode.
    N1Password_txt->setEnabled(false);
    N2Password_txt->setEnabled(false);
    // The button stands in the column of the fields and covers 180 to 205, below the confirmation
    // edit that ends at 165.
    Password_OK_cmd =
        add<platform::Button>(*this, "Password_OK_cmd", panel,
                              panelField(kOpenButtonLine, kButtonHeight), "Open Setting");
}

}  // namespace qmv::monitor
