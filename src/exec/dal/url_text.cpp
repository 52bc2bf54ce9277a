#include "exec/dal/url_text.h"

#include <cctype>
#include <cstddef>

namespace vorn::dal {
namespace {

constexpr std::string_view kMask = "***";

bool isSchemeStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool isSecretKey(std::string_view key) {
    return equalsIgnoreCase(key, "password") || equalsIgnoreCase(key, "pwd") ||
           equalsIgnoreCase(key, "passwd");
}

// Appends the query part (the text after '?', '?' included) with secret values masked.
void appendMaskedQuery(std::string_view query, std::string& out) {
    forEachQueryPair(query, [&out](std::string_view pair, bool last) {
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && isSecretKey(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1));
            out.append(kMask);
        } else {
            out.append(pair);
        }
        if (!last) {
            out.push_back('&');
        }
        return true;
    });
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string_view urlScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isSchemeStart(url[0])) {
        return {};
    }
    for (std::size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(url[i])) {
            return {};
        }
    }
    return url.substr(0, colon);
}

std::string maskUrlSecrets(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    const std::size_t queryStart = url.find('?');
    const std::string_view head = url.substr(0, queryStart);

    // "scheme://user:password@host/..." -> "scheme://user:***@host/..."
    const std::size_t authorityStart = head.find("://");
    bool masked = false;
    if (authorityStart != std::string_view::npos) {
        const std::size_t from = authorityStart + 3;
        std::size_t authorityEnd = head.find_first_of("/#", from);
        if (authorityEnd == std::string_view::npos) {
            authorityEnd = head.size();
        }
        const std::string_view authority = head.substr(from, authorityEnd - from);
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            const std::size_t colon = authority.substr(0, at).find(':');
            if (colon != std::string_view::npos) {
                out.append(head.substr(0, from + colon + 1));
                out.append(kMask);
                out.append(head.substr(from + at));
                masked = true;
            }
        }
    }
    if (!masked) {
        out.append(head);
    }
    if (queryStart != std::string_view::npos) {
        out.push_back('?');
        appendMaskedQuery(url.substr(queryStart + 1), out);
    }
    return out;
}

}  // namespace vorn::dal
