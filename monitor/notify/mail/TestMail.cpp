#include "monitor/notify/mail/TestMail.h"

#include "monitor/notify/mail/MailDelivery.h"
#include "platform/text/Convert.h"
#include "platform/ui/Types.h"

namespace qmv::monitor {

int MailTest(platform::Application& app, const TestMailFields& dialog,
             const MailTransport& transport) {
    MailFields fields;
    fields.host = dialog.host;
    fields.userName = dialog.userName;
    fields.password = dialog.password;
    fields.body = dialog.body;
    fields.subject = dialog.subject;
    fields.recipients = dialog.recipients;
    fields.senderName = kTestMailText;
    fields.authentication = dialog.authentication;
    fields.encryption = dialog.encryption;
    // The port only counts with authentication, and is converted before
    // anything is sent.
    if (dialog.authentication) fields.sslPort = platform::strToInt(dialog.portText);

    DeliveryHooks hooks;
    hooks.processMessages = [&app] { app.processMessages(); };
    try {
        deliverMail(fields, transport, app.clock().wallMs(), hooks);
    } catch (const SmtpError& error) {
        app.messageBox(error.what(), app.title, platform::mb::Ok);
        return 0;
    }
    return 1;
}

}  // namespace qmv::monitor
