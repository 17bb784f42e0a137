// The date and time separators taken from the locale's formats: one ASCII
// character, or the usual one where the locale writes words between fields.
#include <gtest/gtest.h>

#include "platform/system/Host.h"

namespace qmv::platform {
namespace {

TEST(LocaleSeparator, IsOneAsciiCharacterOrTheFallback) {
    struct Case {
        const char* format;
        const char* fallback;
        const char* separator;
    };
    const Case cases[] = {
        {"%m/%d/%y", "/", "/"},
        {"%d.%m.%Y", "/", "."},
        {"%Y-%m-%d", "/", "-"},
        {"%H:%M:%S", ":", ":"},
        {"%H.%M.%S", ":", "."},
        {"%T", ":", ":"},
        // ja_JP and ko_KR: the first separator is a multi-byte character.
        {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "/", "/"},
        {"%Y\xeb\x85\x84 %m\xec\x9b\x94 %d\xec\x9d\xbc", "/", "/"},
        {"%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", ":", ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(separatorOf(c.format, c.fallback), c.separator);
    }
    EXPECT_EQ(separatorOf(nullptr, "/"), "/");
}

}  // namespace
}  // namespace qmv::platform
