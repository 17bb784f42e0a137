/*
 * Copies the dialog's fields into MailFields, has prepareMail turn them into a mail stamped with
 * the application's clock, and leaves the sending to the courier, which reports the outcome
 * through a callback.
 */
#include "monitor/notify/mail/TestMail.h"

#include "monitor/notify/mail/MailDelivery.h"
#include "platform/text/Convert.h"
#include "platform/ui/Types.h"

namespace qmv::monitor {

void MailTest(platform::Application& app, const TestMailFields& dialog, MailCourier& courier,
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

    // The callback holds app by reference and can run after this function has returned, so app
    // must outlive the delivery.
    courier.deliver(prepareMail(fields, transport, app.clock().wallMs()),
                    [&app](const MailCourier::Failure& failure) {
                        if (failure) app.messageBox(*failure, app.title, platform::mb::Ok);
                    });
}

}  // namespace qmv::monitor
