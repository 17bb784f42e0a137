/*
 * Turns an alarm word into an HTML mail, hands it to the courier and shows the outcome to the
 * user. Control leaves at the courier's deliver and comes back through a callback on the loop's
 * thread, so the form, the settings and the warning state are touched by that one thread and need
 * no lock. A failure switches further alarm mail off in memory before the warning box opens,
 * because the monitor cycle keeps running behind the box.
 */
#include "monitor/notify/mail/AlarmMail.h"

#include "monitor/notify/mail/AlarmReport.h"
#include "monitor/notify/mail/MailDelivery.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/Convert.h"
#include "platform/ui/Types.h"

namespace qmv::monitor {

namespace {

constexpr const char kSenderName[] = "QMV Alarm";
constexpr int kMsgSending = 102;
constexpr int kMsgSent = 104;
constexpr int kMsgMailFailed = 143;

// Language files write a line break in a message as the two characters "\n".
std::string withLineBreaks(std::string text) {
    // The replacement is one character long, so the search goes on right behind it: the four
    // characters a, backslash, n, b become a, line break, b.
    for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

}  // namespace

AlarmMailer::AlarmMailer(TMainFormDesign& form, AppSettings& settings, const LanguageTables& tables,
                         const ProcessState& state, AlarmState& alarms, platform::Application& app,
                         MailCourier& courier, MailTransport transport)
    : form_(form),
      settings_(settings),
      tables_(tables),
      state_(state),
      alarms_(alarms),
      app_(app),
      courier_(courier),
      transport_(transport) {}

// RAID lines need three things at once: monitoring enabled, a RaidKind other than 0, and a storage
// system that did not fail. An unset storageSystemFailed callback counts as not failed, and it is
// tested first because calling an empty std::function throws.
void AlarmMailer::sendAlarmReport(std::uint32_t alarmWord) {
    const bool storageOpen = !storageSystemFailed || !storageSystemFailed();
    const ReportContext context{tables_, transport_.hostFacts().computerName(),
                                settings_.RaidMonitorEnable && state_.RaidKind != 0 && storageOpen};
    MailTo(settings_.Smtp, settings_.SmtpName, buildAlarmReport(form_, alarmWord, context),
           settings_.MailSubject, settings_.SendTo, settings_.SmtpPassword);
}

void AlarmMailer::MailTo(const std::string& host, const std::string& userName,
                         const std::string& body, const std::string& subject,
                         const std::string& recipients, const std::string& password) {
    MailFields fields;
    fields.host = host;
    fields.userName = userName;
    fields.password = password;
    fields.body = body;
    fields.subject = subject;
    fields.recipients = recipients;
    fields.senderName = kSenderName;
    fields.authentication = settings_.Authentication;
    fields.sslPort = settings_.SslPort;
    fields.encryption = settings_.Encryption;

    // Shown before the hand-over, so that the text of the outcome, which arrives later through the
    // loop, replaces this one and not the reverse.
    showOnMessageLine(kMsgSending);
    // The mail is complete before it is queued, so later changes to the settings do not reach it.
    // The callback keeps a pointer to this mailer, which therefore has to exist for as long as the
    // courier can still run outcomes.
    courier_.deliver(prepareMail(fields, transport_, app_.clock().wallMs()),
                     [this](const MailCourier::Failure& failure) { delivered(failure); });
}

// An empty failure means the server took the mail; otherwise it holds the reason, which goes to
// the debug output and into the box.
void AlarmMailer::delivered(const MailCourier::Failure& failure) {
    if (!failure) {
        showOnMessageLine(kMsgSent);
        return;
    }
    platform::outputDebugString("GQMV: SMTP alarm mail not sent: " + *failure);
    // No further alarm mail until the settings are saved with the box checked.
    settings_.EmailAlarm = false;
    warn(*failure);
}

// The box waits in the loop, so the cycle goes on while it is open.
void AlarmMailer::warn(const std::string& reason) {
    if (warningOpen_) {
        ++failuresWhileOpen_;
        platform::outputDebugString("GQMV: SMTP alarm mail failures while the warning is open: " +
                                    std::to_string(failuresWhileOpen_));
        return;
    }
    // Clears the flag on every way out of the function, an exception included; a flag left set
    // would suppress all later warnings.
    struct Open {
        bool& flag;
        explicit Open(bool& f) : flag(f) { flag = true; }
        ~Open() { flag = false; }
    } open(warningOpen_);
    failuresWhileOpen_ = 0;
    app_.messageBox(withLineBreaks(tables_.message(kMsgMailFailed)) + "\n\n" + reason,
                    tables_.title(kTitleWarning), platform::mb::Ok | platform::mb::IconWarning);
}

// The popup's font size follows the message: its size entry is taken when it is a number,
// otherwise the present size stays.
void AlarmMailer::showOnMessageLine(int messageNumber) {
    form_.Message_Lbl->setCaption(tables_.message(messageNumber));
    alarms_.PopupFontSize =
        platform::strToIntDef(tables_.messageSize(messageNumber), alarms_.PopupFontSize);
}

}  // namespace qmv::monitor
