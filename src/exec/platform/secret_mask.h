#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

// The one place that knows what a secret looks like in text the library
// writes: log lines, data-source descriptions and store error messages.
//
// A secret is the value of a secret key (password, sslpassword and the
// abbreviations passwd and pwd, in any case, also glued to other text as in
// PGPASSWORD= or db_password=) given as key=value, key = value or
// key='quoted value' (a URL's query pairs included, where libpq takes the key
// percent-encoded too, as in %70assword=), or the password of a URL's user
// information (scheme://user:password@host; as libpq reads it, the password
// may hold unencoded '?', '#' and blanks, so it runs to the last '@' before
// the first '/' or line break), also in a URL mistyped without its "//"
// (scheme:user:password@host). Masked, the value reads "***".
class SecretMask {
  public:
    // valuesIn leaves out values shorter than this, since masking them where
    // they stand alone would garble messages more than it protects.
    static constexpr std::size_t kShortestKnownValue = 3;

    // text with every secret masked, and every occurrence of known (values
    // met elsewhere, e.g. in the URL a connection was opened with) as well.
    static std::string mask(std::string_view text, const std::vector<std::string>& known = {});

    // The secrets text holds, as written and percent-decoded, for masking
    // them where they appear without their key (a server repeating a
    // password in its error message); values shorter than
    // kShortestKnownValue are left out.
    static std::vector<std::string> valuesIn(std::string_view text);

    // The secrets of a data-source URL, for masking them wherever a text
    // made from it may show them: valuesIn(url), and the values as a URL's
    // reader (libpq) takes them: the password of the user information up to
    // the first '@' before the first '/' (also without the "//" and with an
    // empty user name), and the value of each secret key of the query up to
    // the next '&' (blanks and line breaks included). Each as written,
    // percent-decoded and on one line (trimmed, every run of blanks one
    // blank, as error texts are put on one line); values shorter than
    // kShortestKnownValue are left out.
    static std::vector<std::string> urlValues(std::string_view url);
};

}  // namespace vorn::platform
