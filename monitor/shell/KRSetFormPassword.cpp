// The administrator password panel over the settings dialog's e-mail group:
// opening the group with the password, and changing the password.
#include "monitor/settings/SettingsFile.h"
#include "monitor/shell/KRSetForm.h"

namespace qmv::monitor {

namespace {

constexpr int kMsgChangeCaption = 42;
constexpr int kMsgOpenCaption = 43;
constexpr int kMsgCurrentPasswordEmpty = 44;
constexpr int kMsgNewPasswordEmpty = 45;
constexpr int kMsgConfirmationEmpty = 46;
constexpr int kMsgConfirmationDiffers = 47;
constexpr int kMsgPasswordChanged = 48;
constexpr int kMsgCurrentPasswordWrong = 49;
constexpr int kMsgPasswordWrong = 50;

}  // namespace

// The panel lies over the group again and holds no typed password. The
// group itself is hidden while covered, so that no key (Tab) reaches its
// fields under the panel.
void TKRSetForm::coverEmailGroup() {
    edPasswd->setText("");
    N1Password_txt->setText("");
    N2Password_txt->setText("");
    LoginGBox->setVisible(true);
    EmailGBox->setVisible(false);
}

void TKRSetForm::uncoverEmailGroup() {
    EmailGBox->setVisible(true);
    LoginGBox->setVisible(false);
}

void TKRSetForm::ChangePass_chkClick() {
    const bool changing = ChangePass_chk->checked();
    Password_OK_cmd->setCaption(tables_.message(changing ? kMsgChangeCaption : kMsgOpenCaption));
    for (platform::Edit* edit : {N1Password_txt, N2Password_txt}) {
        edit->setEnabled(changing);
        edit->setText("");
    }
    (changing ? N1Password_txt : edPasswd)->setFocus();
}

void TKRSetForm::Password_OK_cmdClick() {
    if (ChangePass_chk->checked()) {
        changePassword();
        return;
    }
    if (edPasswd->text() == settings_.StoredPassword) {
        uncoverEmailGroup();
        return;
    }
    showMessage(kMsgPasswordWrong);
    edPasswd->setFocus();
}

// Checks the three fields in order and stops at the first failure; the new
// password is in memory and in the file at once, whatever the dialog's
// OK or Cancel does later.
bool TKRSetForm::changePassword() {
    auto refuse = [this](int message, platform::Edit* focus) {
        showMessage(message);
        focus->setFocus();
        return false;
    };
    if (edPasswd->text().empty()) return refuse(kMsgCurrentPasswordEmpty, edPasswd);
    if (N1Password_txt->text().empty()) return refuse(kMsgNewPasswordEmpty, edPasswd);
    if (N2Password_txt->text().empty()) return refuse(kMsgConfirmationEmpty, edPasswd);
    if (N1Password_txt->text() != N2Password_txt->text()) {
        N2Password_txt->setText("");
        return refuse(kMsgConfirmationDiffers, N2Password_txt);
    }
    if (edPasswd->text() != settings_.StoredPassword) {
        return refuse(kMsgCurrentPasswordWrong, edPasswd);
    }
    // A failed write raises "Unable to write to ..." here: the new password
    // then holds in memory until the program ends, and the fields stay.
    WritePassword(settings_, N1Password_txt->text());
    showMessage(kMsgPasswordChanged);
    edPasswd->setText("");
    N1Password_txt->setText("");
    N2Password_txt->setText("");
    ChangePass_chk->setChecked(false);
    return true;
}

}  // namespace qmv::monitor
