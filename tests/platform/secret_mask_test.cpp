// Secrets in text the library writes: found by their key or in a URL's user
// information, masked as "***", and collected to be masked where they appear
// without their key; and the log's scrubber, which masks them in every line.
#include "exec/platform/secret_mask.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vorn/platform/logger.h"

namespace {

using vorn::platform::LogScrubber;
using vorn::platform::SecretMask;
using Values = std::set<std::string>;

TEST(SecretMask, MasksAndCollectsTheValuesOfSecretKeysAndUrlPasswords) {
    const struct {
        const char* text;
        const char* masked;
        Values values;  // as written and percent-decoded, 3 bytes or more
    } cases[] = {
        {"host=h password=secret user=bob", "host=h password=*** user=bob", {"secret"}},
        {"PASSWORD = Secret;user=bob", "PASSWORD = ***;user=bob", {"Secret"}},
        {"pwd=x&Passwd=yyy", "pwd=***&Passwd=***", {"yyy"}},  // "x" is too short to collect
        {"sslpassword=abc", "sslpassword=***", {"abc"}},
        {"PGPASSWORD=xyz db_password=uvw", "PGPASSWORD=*** db_password=***", {"xyz", "uvw"}},
        {"password='a b' user=x", "password=*** user=x", {"a b"}},
        {"password = \"a b\" ok", "password = *** ok", {"a b"}},
        {"password='it''s \\' x' next", "password=*** next", {"it''s \\' x"}},
        {"password='never closed rest", "password=***", {"'never closed rest"}},
        {"pg://h/db?user=u&password=p%40ss&x=1",
         "pg://h/db?user=u&password=***&x=1",
         {"p%40ss", "p@ss"}},
        {"postgresql://user:secret@host/db", "postgresql://user:***@host/db", {"secret"}},
        {"postgresql://user:p@ss@host:5432/db?sslmode=require",
         "postgresql://user:***@host:5432/db?sslmode=require",
         {"p@ss"}},
        // libpq takes '?', '#' and blanks in a URL password as they are.
        {"postgresql://u:pa?ss@h/db", "postgresql://u:***@h/db", {"pa?ss"}},
        {"postgresql://u:p#ss w?rd@h:5432/db", "postgresql://u:***@h:5432/db", {"p#ss w?rd"}},
        {"from pg://a:bcd@h1 to mysql://c:d%20f@h2",
         "from pg://a:***@h1 to mysql://c:***@h2",
         {"bcd", "d%20f", "d f"}},
        // libpq decodes the keys of a URL's query as well as the values.
        {"pg://h/db?%70assword=abc&%53SLPASS%57ORD=def",
         "pg://h/db?%70assword=***&%53SLPASS%57ORD=***",
         {"abc", "def"}},
        {"pg://h/db?password=ab%00cd",
         "pg://h/db?password=***",
         {"ab%00cd", std::string("ab\0cd", 5)}},
        // A URL without its "//", as libpq's error quotes it back.
        {"missing \"=\" after \"postgresql:user:pa ss@host/db\"",
         "missing \"=\" after \"postgresql:user:***@host/db\"",
         {"pa ss"}},
        {"POSTGRES:u:p:w@h", "POSTGRES:u:***@h", {"p:w"}},
        {"x9postgresql:u:pqr@h", "x9postgresql:u:***@h", {"pqr"}},
        {"pg://h/db?sslmode=require?password=sec&x=1",
         "pg://h/db?sslmode=require?password=***&x=1",
         {"sec"}},
        {"pg://:pw1@h/db", "pg://:***@h/db", {"pw1"}},
        // A key=value secret between the "://" and a URL password.
        {"postgresql://h?password=abc&application_name=a:bcd@h",
         "postgresql://h?password=***&application_name=a:***@h",
         {"abc", "bcd"}},
        {"pg://password=ab:cde@h", "pg://password=***", {"ab:cde@h", "cde"}},
        // A key inside another key's value; a URL inside a key's value that
        // ends at a blank in its user name.
        {"pwd=xdb_passwd= 'a b' c", "pwd=*** *** c", {"xdb_passwd=", "a b"}},
        {"pwd=pg://a b:cde@h", "pwd=*** b:***@h", {"pg://a", "cde"}},
        // Nothing to mask.
        {"note: a:b@c and std::vector@x", "note: a:b@c and std::vector@x", {}},
        {"postgresql://user@host:5432/db", "postgresql://user@host:5432/db", {}},
        {"postgresql://host:5432/db", "postgresql://host:5432/db", {}},
        {"postgresql://user:@host/db", "postgresql://user:@host/db", {}},
        {"the password is wrong", "the password is wrong", {}},
        {"password=;user=u", "password=;user=u", {}},
        {"passwordless=abc password:abc", "passwordless=abc password:abc", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretMask::mask(c.text), c.masked) << c.text;
        const std::vector<std::string> values = SecretMask::valuesIn(c.text);
        EXPECT_EQ(Values(values.begin(), values.end()), c.values) << c.text;
    }
}

TEST(SecretMask, MasksKnownValuesWhereverTheyStand) {
    EXPECT_EQ(SecretMask::mask("login as vorn with s3cret failed: bad s3cret!", {"s3cret"}),
              "login as vorn with *** failed: bad ***!");
    EXPECT_EQ(SecretMask::mask("abc-s3cretx and password=other", {"s3cret", ""}),
              "abc-***x and password=***");
    // The decoded form of a URL's password, as a server would repeat it.
    EXPECT_EQ(SecretMask::mask("password authentication failed for p@ss w0rd",
                               SecretMask::valuesIn("postgresql://u:p%40ss%20w0rd@h/db")),
              "password authentication failed for ***");
    // The longest first: a shorter value may be a part of a longer one.
    EXPECT_EQ(SecretMask::mask("pg://h?password=ab1 cd2&x=1", {"ab1", "ab1 cd2"}),
              "pg://h?password=***&x=1");
}

// As libpq reads a URL, beside what valuesIn finds.
TEST(SecretMask, UrlValuesAreTheSecretsAsTheStoreReadsTheUrl) {
    const struct {
        const char* url;
        Values values;
    } cases[] = {
        // The user information up to the first '@' (valuesIn: the last).
        {"postgresql://u:p%41ss@h@x/db", {"p%41ss@h", "pAss@h", "p%41ss", "pAss"}},
        // Line breaks and blanks: as written, and on one line as error texts are.
        {"postgresql://u:ab\n cd@h/db", {"ab\n cd", "ab cd"}},
        {"pg://h/db?%70assword=pass%20 word&x=1",
         {"pass%20", "pass ", "pass%20 word", "pass  word", "pass word"}},
        // Without the "//", with an empty user name.
        {"postgresql::pw1@h", {"pw1"}},
        {"postgresql://u@h/db?sslmode=require", {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> values = SecretMask::urlValues(c.url);
        EXPECT_EQ(Values(values.begin(), values.end()), c.values) << c.url;
    }
}

// One safe line: control characters escaped byte by byte, every other byte
// kept, and secrets masked (what counts as one: above).
TEST(LogScrubber, GivesOneSafeLine) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"caf\xc3\xa9 \xe2\x82\xac \xc2\xa0", "caf\xc3\xa9 \xe2\x82\xac \xc2\xa0"},
        {"C:\\dir\\x41", "C:\\dir\\x41"},
        {"\r\n[VORNLib] fake line", "\\x0D\\x0A[VORNLib] fake line"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\tb\a\x1f", "a\\x09b\\x07\\x1F"},
        {"x\x7fy", "x\\x7Fy"},
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},  // C1 controls in UTF-8
        {"a\xc2\x85"
         "b\xc2\x80",
         "a\\xC2\\x85b\\xC2\\x80"},
        {"a\xc2", "a\xc2"},  // a truncated lead byte is kept
        // Masked before escaping, so the line break still ends the value.
        {"password=abc\r\nfake", "password=***\\x0D\\x0Afake"},
    };
    for (const auto& c : cases) {
        const std::string out = LogScrubber::scrub(c.input);
        EXPECT_EQ(out, c.expected) << c.input;
        for (const char ch : out) {
            const auto byte = static_cast<unsigned char>(ch);
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte left in " << out;
        }
    }
}

}  // namespace
