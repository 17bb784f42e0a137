// MailTest, the settings dialog's Test button, against a loopback server.
#include <gtest/gtest.h>

#include "monitor/notify/mail/TestMail.h"
#include "platform/Exception.h"
#include "tests/monitor/notify/mail/MailRig.h"

namespace qmv::monitor::test_support {
namespace {

class MailTestButton : public MailRig {
  protected:
    TestMailFields fieldsFor(const LoopbackSmtpServer& server) const {
        TestMailFields f;
        f.host = "localhost";
        f.userName = kUser;
        f.password = kPassword;
        f.recipients = "ops@example.test";
        f.portText = std::to_string(server.port());
        f.authentication = true;
        return f;
    }
};

TEST_F(MailTestButton, SendsTheTestMailAndShowsNothing) {
    LoopbackSmtpServer server({"implicit", "login"});
    MailTest(p.app, fieldsFor(server), courier, transport(kPlainSmtpPort));
    ASSERT_TRUE(awaitOutcomes()) << debug;

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers.at("From"), "TEST QMV ORVESTA <alarm@example.test>");
    EXPECT_EQ(mails[0].headers.at("Subject"), "TEST QMV ORVESTA");
    EXPECT_EQ(mails[0].body, "TEST QMV ORVESTA");
    EXPECT_TRUE(p.ui.boxes.empty());
}

// The error's own text in a plain box; the password is not part of it.
TEST_F(MailTestButton, ShowsTheErrorTextWhenItArrives) {
    LoopbackSmtpServer server({"implicit", "refuse"});
    MailTest(p.app, fieldsFor(server), courier, transport(kPlainSmtpPort));
    // The click has returned; the outcome comes through the loop.
    EXPECT_TRUE(p.ui.boxes.empty());
    ASSERT_TRUE(awaitOutcomes());
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].caption, "QMV ORVESTA");
    EXPECT_FALSE(p.ui.boxes[0].text.empty());
    EXPECT_EQ(p.ui.boxes[0].flags, platform::mb::Ok);
    expectPasswordKept();
}

TEST_F(MailTestButton, EmptyPortFailsAtTheConversionBeforeConnecting) {
    LoopbackSmtpServer server({"implicit"});
    TestMailFields f = fieldsFor(server);
    f.portText = "";
    EXPECT_THROW(MailTest(p.app, f, courier, transport(kPlainSmtpPort)), platform::ConvertError);
    EXPECT_EQ(courier.underWay(), 0u);
    EXPECT_TRUE(server.tlsLines().empty());
    // Without authentication the port field is not read.
    f.authentication = false;
    MailTest(p.app, f, courier, transport(closedLoopbackPort()));
    ASSERT_TRUE(awaitOutcomes());
    EXPECT_EQ(p.ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace qmv::monitor::test_support
