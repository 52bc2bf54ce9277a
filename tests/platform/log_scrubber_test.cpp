#include <gtest/gtest.h>

#include <string>

#include "vorn/platform/logger.h"

namespace {

using vorn::platform::LogScrubber;

struct ScrubCase {
    const char* name;
    std::string input;
    std::string expected;
};

class Scrub : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(Scrub, GivesOneSafeLine) {
    const std::string out = LogScrubber::scrub(GetParam().input);
    EXPECT_EQ(out, GetParam().expected);
    for (const char c : out) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte left in " << out;
    }
}

std::string caseName(const ::testing::TestParamInfo<ScrubCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    PlainText, Scrub,
    ::testing::Values(ScrubCase{"Empty", "", ""},
                      ScrubCase{"LibraryMessage", "[VORNLib]execWriteSQL! strSQL is empty string!",
                                "[VORNLib]execWriteSQL! strSQL is empty string!"},
                      ScrubCase{"Utf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xc2\xa0",
                                "caf\xc3\xa9 \xe2\x82\xac \xc2\xa0"},
                      ScrubCase{"BackslashKept", "C:\\dir\\x41", "C:\\dir\\x41"},
                      ScrubCase{"PasswordWordWithoutValue", "the password is wrong",
                                "the password is wrong"},
                      ScrubCase{"EmptyPasswordKept", "password=;user=u", "password=;user=u"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(ControlCharacters, Scrub,
                         ::testing::Values(ScrubCase{"ForgedLine", "\r\n[VORNLib] fake line",
                                                     "\\x0D\\x0A[VORNLib] fake line"},
                                           ScrubCase{"TerminalColour", "\x1b[31mred\x1b[0m",
                                                     "\\x1B[31mred\\x1B[0m"},
                                           ScrubCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
                                           ScrubCase{"TabAndBell", "a\tb\a", "a\\x09b\\x07"},
                                           ScrubCase{"UnitSeparator", "\x1f", "\\x1F"},
                                           ScrubCase{"Delete", "x\x7fy", "x\\x7Fy"},
                                           ScrubCase{"C1ControlSequenceIntroducer",
                                                     "\xc2\x9b"
                                                     "31m",
                                                     "\\xC2\\x9B31m"},
                                           ScrubCase{"C1NextLine",
                                                     "a\xc2\x85"
                                                     "b",
                                                     "a\\xC2\\x85b"},
                                           ScrubCase{"C1First", "\xc2\x80", "\\xC2\\x80"},
                                           ScrubCase{"TruncatedLeadByteKept", "a\xc2", "a\xc2"}),
                         caseName);

INSTANTIATE_TEST_SUITE_P(
    Secrets, Scrub,
    ::testing::Values(
        ScrubCase{"UrlPassword", "postgresql://user:secret@host/db",
                  "postgresql://user:***@host/db"},
        ScrubCase{"UrlPasswordWithAt", "postgresql://user:p@ss@host:5432/db?sslmode=require",
                  "postgresql://user:***@host:5432/db?sslmode=require"},
        ScrubCase{"UrlWithoutPassword", "postgresql://user@host:5432/db",
                  "postgresql://user@host:5432/db"},
        ScrubCase{"UrlWithoutUser", "postgresql://host:5432/db", "postgresql://host:5432/db"},
        ScrubCase{"UrlEmptyPassword", "postgresql://user:@host/db", "postgresql://user:@host/db"},
        ScrubCase{"TwoUrls", "from pg://a:b@h1 to mysql://c:d@h2",
                  "from pg://a:***@h1 to mysql://c:***@h2"},
        ScrubCase{"UrlQueryPassword", "pg://h/db?user=u&password=p&x=1",
                  "pg://h/db?user=u&password=***&x=1"},
        ScrubCase{"PairEndsAtBlank", "host=h password=secret user=bob",
                  "host=h password=*** user=bob"},
        ScrubCase{"PairUpperCaseEndsAtSemicolon", "PASSWORD=Secret;user=bob",
                  "PASSWORD=***;user=bob"},
        ScrubCase{"PwdAndPasswdEndAtAmpersand", "pwd=x&Passwd=y", "pwd=***&Passwd=***"},
        ScrubCase{"PrefixedKey", "PGPASSWORD=x db_pwd=y", "PGPASSWORD=*** db_pwd=***"},
        ScrubCase{"QuotedValue", "password='a b' user=x", "password=*** user=x"},
        ScrubCase{"DoubleQuotedWithBlanks", "password = \"a b\" ok", "password = *** ok"},
        ScrubCase{"QuotedWithEscapedQuotes", "password='it''s \\' x' next", "password=*** next"},
        ScrubCase{"UnclosedQuote", "password='never closed rest", "password=***"},
        ScrubCase{"ValueEndsAtLineBreak", "password=abc\r\nfake", "password=***\\x0D\\x0Afake"}),
    caseName);

}  // namespace
