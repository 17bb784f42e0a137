// The link writer's texts: UTF-8 in, UTF-16 out, and nothing written for a
// text that is not UTF-8 (the link would name some other file).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/shell/ShellLink.h"
#include "platform/text/Utf16.h"
#include "tests/support/TempFolder.h"

namespace qmv::platform {
namespace {

TEST(Utf16, WellFormedUtf8IsConvertedAndAnythingElseRefused) {
    const struct {
        std::string text;
        std::optional<std::u16string> units;
    } cases[] = {
        {"", u""},
        {"a/b", u"a/b"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"a\xFF", std::nullopt},             // no lead byte
        {"\x80", std::nullopt},              // stray continuation
        {"\xC3", std::nullopt},              // cut short
        {"\xC3(", std::nullopt},             // continuation missing
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},      // overlong '/'
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8ToUtf16(c.text), c.units);
    }
}

TEST(ShellLink, TextThatIsNotUtf8FailsAndWritesNothing) {
    test::TempFolder folder;
    const auto file = folder / "job.lnk";
    for (int field = 0; field < 3; ++field) {
        ShellLink link;
        link.path = "/opt/qmv/tool";
        link.description = "tool";
        link.arguments = " -file job";
        (field == 0 ? link.path : field == 1 ? link.description : link.arguments) += "\xE9";
        EXPECT_FALSE(shellLinkBytes(link).has_value());
        EXPECT_EQ(saveShellLink(link, file), EILSEQ);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    ShellLink link;
    link.path = "/opt/qmv/caf\xC3\xA9";
    ASSERT_EQ(saveShellLink(link, file), 0);
    // The path in UTF-16 and, outside ASCII, as '?' in its ANSI form.
    const std::string bytes = folder.read("job.lnk");
    EXPECT_NE(bytes.find(std::string("c\0a\0f\0\xE9\0", 8)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("/opt/qmv/caf?\0", 14)), std::string::npos);
}

}  // namespace
}  // namespace qmv::platform
