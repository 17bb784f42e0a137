// The settings dialog's design: the component tree of TKRSetForm. The names
// are the keys of the language file's "Setup Title" section, so they stay
// exactly as designed. Behaviour lives in TKRSetForm.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

namespace qmv::monitor {

// Holds the dialog's controls as public pointers, so code outside the class reaches them directly
// by name. The pointers start null, so none may be dereferenced before it has been assigned. They
// are raw pointers and delete nothing when the form goes away. There are seven group boxes and
// seven build methods, one method per group, so a new control belongs both in its group's block
// here and in that group's method.
class TKRSetFormDesign : public platform::Form {
  public:
    // Being explicit, it stops a plain Component pointer from turning silently into a whole dialog
    // where a form is expected.
    explicit TKRSetFormDesign(platform::Component* owner);

    // Sampling and the four monitor enables.
    platform::GroupBox* MonitorGBox = nullptr;
    platform::Label* DetectTime_Lbl = nullptr;
    platform::Edit* DetectTime_Edit = nullptr;
    platform::CheckBox* TempertureDetect_chk = nullptr;
    platform::CheckBox* FANDetect_chk = nullptr;
    platform::CheckBox* VolDetect_chk = nullptr;
    platform::CheckBox* RAIDDetect_chk = nullptr;

    // Alarm windows, one row per item.
    platform::GroupBox* AlarmItemGBox = nullptr;
    // Each row follows one naming pattern: for CPU these are AlarmCPU_chk, MinCPU_Edit,
    // MaxCPU_Edit and CPUTolerance_Edit. Keep the same token in all of a row's members, since only
    // the name ties them together; no row type does.
    platform::CheckBox* AlarmCPU_chk = nullptr;
    platform::Edit* MinCPU_Edit = nullptr;
    platform::Edit* MaxCPU_Edit = nullptr;
    platform::Edit* CPUTolerance_Edit = nullptr;
    platform::CheckBox* AlarmSYS_chk = nullptr;
    platform::Edit* MinSYS_Edit = nullptr;
    platform::Edit* MaxSYS_Edit = nullptr;
    platform::Edit* SYSTolerance_Edit = nullptr;
    platform::CheckBox* AlarmLocal_chk = nullptr;
    platform::Edit* MinLocal_Edit = nullptr;
    platform::Edit* MaxLocal_Edit = nullptr;
    platform::Edit* LocalTolerance_Edit = nullptr;
    platform::CheckBox* AlarmFAN1_chk = nullptr;
    platform::Edit* MinFAN1_Edit = nullptr;
    platform::Edit* MaxFAN1_Edit = nullptr;
    platform::Edit* FAN1Tolerance_Edit = nullptr;
    platform::CheckBox* AlarmFAN2_chk = nullptr;
    platform::Edit* MinFAN2_Edit = nullptr;
    platform::Edit* MaxFAN2_Edit = nullptr;
    platform::Edit* FAN2Tolerance_Edit = nullptr;
    // From here on the rows are voltages and have three controls instead of four. No tolerance
    // field exists for them, so code that walks over the rows cannot assume one.
    platform::CheckBox* AlarmV3_chk = nullptr;
    platform::Edit* MinV3_Edit = nullptr;
    platform::Edit* MaxV3_Edit = nullptr;
    platform::CheckBox* AlarmV5_chk = nullptr;
    platform::Edit* MinV5_Edit = nullptr;
    platform::Edit* MaxV5_Edit = nullptr;
    platform::CheckBox* AlarmV12_chk = nullptr;
    platform::Edit* MinV12_Edit = nullptr;
    platform::Edit* MaxV12_Edit = nullptr;
    platform::CheckBox* AlarmVcore_chk = nullptr;
    platform::Edit* MinVcore_Edit = nullptr;
    platform::Edit* MaxVcore_Edit = nullptr;
    // Row headings, "< CPU  <" and so on.
    platform::Label* Label_1 = nullptr;
    platform::Label* Label_2 = nullptr;
    platform::Label* Label_3 = nullptr;
    platform::Label* Label_4 = nullptr;
    platform::Label* Label_5 = nullptr;
    platform::Label* Label_6 = nullptr;
    platform::Label* Label_7 = nullptr;
    platform::Label* Label_8 = nullptr;
    platform::Label* Label_9 = nullptr;
    // Column headings of each row.
    platform::Label* MinLabel_1 = nullptr;
    platform::Label* MinLabel_2 = nullptr;
    platform::Label* MinLabel_3 = nullptr;
    platform::Label* MinLabel_4 = nullptr;
    platform::Label* MinLabel_5 = nullptr;
    // The numbering breaks here: V5 stands where 6 would be, so there is no MinLabel_6. The nine
    // labels still match the nine rows, but a name built from a counter running 1 to 9 would miss
    // this one.
    platform::Label* MinLabel_V5 = nullptr;
    platform::Label* MinLabel_7 = nullptr;
    platform::Label* MinLabel_8 = nullptr;
    platform::Label* MinLabel_9 = nullptr;
    platform::Label* MaxLabel_1 = nullptr;
    platform::Label* MaxLabel_2 = nullptr;
    platform::Label* MaxLabel_3 = nullptr;
    platform::Label* MaxLabel_4 = nullptr;
    platform::Label* MaxLabel_5 = nullptr;
    platform::Label* MaxLabel_6 = nullptr;
    // The Max series breaks at another place than the Min series: it has both MaxLabel_6 and
    // MaxLabel_V5, then ends at 8 in this group. Equal numbers in the two series therefore need
    // not mean the same row.
    platform::Label* MaxLabel_V5 = nullptr;
    platform::Label* MaxLabel_7 = nullptr;
    platform::Label* MaxLabel_8 = nullptr;
    // Five labels for the five rows that have a tolerance field: CPU, SYS, Local, FAN1 and FAN2.
    platform::Label* ToleranceLabel_1 = nullptr;
    platform::Label* ToleranceLabel_2 = nullptr;
    platform::Label* ToleranceLabel_3 = nullptr;
    platform::Label* ToleranceLabel_4 = nullptr;
    platform::Label* ToleranceLabel_5 = nullptr;

    // Alarm channels.
    platform::GroupBox* AlarmTypeGBox = nullptr;
    platform::CheckBox* Alarm_Popup_Msg_chk = nullptr;
    platform::CheckBox* Alarm_Popup_Window_chk = nullptr;
    platform::CheckBox* Alarm_Email_chk = nullptr;

    // Data log.
    platform::GroupBox* LogGBox = nullptr;
    platform::CheckBox* LogEnable_chk = nullptr;
    platform::Edit* LogTime_Edit = nullptr;
    // The Label_ numbers run on from the row headings 1 to 9 but not in order of the groups: 12 is
    // here, while 10 and 11 belong to the transparency group.
    platform::Label* Label_12 = nullptr;
    platform::Button* OpenLog_cmd = nullptr;
    // Despite its name this is no column heading of the alarm rows. It is declared with the log
    // controls, beside LogMaxTime_Edit, so a change to all MaxLabel_ members would reach into this
    // group too.
    platform::Label* MaxLabel_9 = nullptr;
    platform::Edit* LogMaxTime_Edit = nullptr;
    platform::Label* LogDay_lbl = nullptr;

    // Main window transparency.
    platform::GroupBox* TransparentGBox = nullptr;
    platform::TrackBar* TransparentTrackBar = nullptr;
    platform::Label* Label_10 = nullptr;
    platform::Label* Label_11 = nullptr;

    // Declared outside the groups and without a build method of its own, like OK_cmd and
    // Cancel_cmd further down.
    platform::ComboBox* Language_cmb = nullptr;

    // E-mail settings, covered by the password panel until it is opened.
    platform::GroupBox* EmailGBox = nullptr;
    platform::Label* SMTPService_lbl = nullptr;
    platform::Edit* SMTP_Edit = nullptr;
    platform::Label* SMTPUserName_lbl = nullptr;
    platform::Edit* SMTPName_Edit = nullptr;
    platform::Label* SMTPPassword_lbl = nullptr;
    platform::Edit* SMTPPassword_Edit = nullptr;
    platform::Label* SSL_lbl = nullptr;
    platform::CheckBox* SSLEnable_chk = nullptr;
    platform::Label* SSLPort_lbl = nullptr;
    platform::Edit* SSLPort_Edit = nullptr;
    platform::Label* SSLEncry_lbl = nullptr;
    platform::ComboBox* SSLEncry_cmb = nullptr;
    platform::Button* Test_cmd = nullptr;
    platform::Label* MailAddress_lbl = nullptr;
    platform::Edit* ToAddress_Edit = nullptr;
    platform::Label* MailSubject_lbl = nullptr;
    platform::Edit* MailSubject_Edit = nullptr;
    platform::Label* PCName_lbl = nullptr;
    // Not the same member as Label_6, the row heading above. The names differ by one underscore,
    // and as language keys they must not be mixed up.
    platform::Label* Label6 = nullptr;
    platform::Edit* AlarmMessage_Edit = nullptr;

    // The password panel over the e-mail group.
    platform::GroupBox* LoginGBox = nullptr;
    platform::Label* Password_lbl = nullptr;
    platform::Edit* edPasswd = nullptr;
    platform::CheckBox* ChangePass_chk = nullptr;
    platform::Label* NewPassword_lbl = nullptr;
    platform::Edit* N1Password_txt = nullptr;
    platform::Label* ConfirmPassword_lbl = nullptr;
    platform::Edit* N2Password_txt = nullptr;
    platform::Button* Password_OK_cmd = nullptr;
    platform::Image* Image1 = nullptr;

    platform::Button* OK_cmd = nullptr;
    platform::Button* Cancel_cmd = nullptr;

  private:
    // The build methods are private, so TKRSetForm cannot call them to build a group again; it
    // works with the finished controls. They take no arguments and return nothing, which leaves
    // the member pointers as their way to hand over results.
    void buildMonitorGroup();
    void buildAlarmItemGroup();
    void buildAlarmTypeGroup();
    void buildLogGroup();
    void buildTransparentGroup();
    void buildEmailGroup();
    void buildLoginPanel();
};

}  // namespace qmv::monitor
