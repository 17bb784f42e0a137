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
    EXPECT_EQ(MailTest(p.app, fieldsFor(server), {&host}), 1) << debug;

    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers.at("From"), "TEST QMV ORVESTA <alarm@example.test>");
    EXPECT_EQ(mails[0].headers.at("Subject"), "TEST QMV ORVESTA");
    EXPECT_EQ(mails[0].body, "TEST QMV ORVESTA");
    EXPECT_TRUE(p.ui.boxes.empty());
}

// The error's own text in a plain box; the password is not part of it.
TEST_F(MailTestButton, ShowsTheErrorText) {
    LoopbackSmtpServer server({"implicit", "refuse"});
    EXPECT_EQ(MailTest(p.app, fieldsFor(server), {&host}), 0);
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
    EXPECT_THROW(MailTest(p.app, f, {&host}), platform::ConvertError);
    EXPECT_TRUE(server.tlsLines().empty());
    // Without authentication the port field is not read.
    f.authentication = false;
    EXPECT_EQ(MailTest(p.app, f, {&host, closedLoopbackPort()}), 0);
}

}  // namespace
}  // namespace qmv::monitor::test_support
