// The settings dialog's test mail: sent with the values typed in the dialog,
// before they are saved.
#pragma once

#include <string>

#include "monitor/notify/mail/MailCourier.h"
#include "monitor/notify/mail/MailTransport.h"
#include "platform/app/Application.h"

namespace qmv::monitor {

// Body and subject of the test mail, and its sender's display name.
inline constexpr const char kTestMailText[] = "TEST QMV ORVESTA";

// The dialog's e-mail fields as they stand.
struct TestMailFields {
    std::string host;      // SMTP_Edit
    std::string userName;  // SMTPName_Edit, also the sender address
    std::string body = kTestMailText;
    std::string subject = kTestMailText;
    std::string recipients;       // ToAddress_Edit, addresses separated by commas
    std::string portText;         // SSLPort_Edit
    std::string password;         // SMTPPassword_Edit
    bool authentication = false;  // SSLEnable_chk
    int encryption = 0;           // SSLEncry_cmb's item index (-1 when none)
};

// Test_cmdClick's call: hands the test mail to the mail thread and returns,
// so the dialog stays responsive. When the outcome arrives, a success shows
// nothing and a failure shows the error's own text in a plain message box.
// With "Authentication" checked, a port text that is not a number throws
// platform::ConvertError before anything is handed over; the event handler's
// error display shows it.
void MailTest(platform::Application& app, const TestMailFields& fields, MailCourier& courier,
              const MailTransport& transport = {});

}  // namespace qmv::monitor
