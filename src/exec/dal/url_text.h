#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::dal {

// The scheme of a data-source URL (the text before the first ':'), or an empty
// view when the text does not start with a well-formed scheme.
std::string_view urlScheme(std::string_view url);

// The URL with its secrets masked, fit to show in a log line or a description:
// the password of "scheme://user:password@host" and the values of password=,
// pwd= and passwd= query options become "***".
std::string maskUrlSecrets(std::string_view url);

// Calls visit(pair, last) for each '&'-separated pair of a URL's query part
// (the text after '?'), empty pairs included, in order; last tells the final
// one. Stops early, returning false, when visit returns false.
template <typename Visit>
bool forEachQueryPair(std::string_view query, Visit&& visit) {
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        if (!visit(query.substr(pos, end - pos), end == query.size())) {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

// Case-insensitive ASCII comparison.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// The text without leading and trailing blanks (space, tab, CR, LF).
std::string_view trimBlanks(std::string_view text);

}  // namespace vorn::dal
