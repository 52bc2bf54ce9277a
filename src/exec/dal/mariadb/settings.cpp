#include "exec/dal/mariadb/settings.h"

#include <charconv>
#include <string_view>

#include "exec/dal/source_options.h"
#include "exec/dal/url_text.h"
#include "exec/platform/ascii.h"
#include "exec/platform/secret_mask.h"

namespace vorn::dal {
namespace {

using platform::equalsIgnoreCase;

constexpr unsigned int kMaxConnectTimeout = 3600;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = platform::lowerAscii(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// text percent-decoded; false for a '%' without two hex digits after it, or
// a NUL byte, which no C string of the connector could carry.
bool decode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low < 0) {
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') {
            return false;
        }
        out.push_back(c);
    }
    return true;
}

bool parseNumber(std::string_view text, unsigned int low, unsigned int high, unsigned int& out) {
    unsigned int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool parseTls(std::string_view value, MariadbSettings::Tls& out) {
    using Tls = MariadbSettings::Tls;
    const struct {
        const char* ours;
        const char* mysqls;
        Tls tls;
    } modes[] = {{"disable", "disabled", Tls::Disable},
                 {"require", "required", Tls::Require},
                 {"verify-ca", "verify_ca", Tls::Verify},
                 {"verify-full", "verify_identity", Tls::Verify}};
    for (const auto& mode : modes) {
        if (equalsIgnoreCase(value, mode.ours) || equalsIgnoreCase(value, mode.mysqls)) {
            out = mode.tls;
            return true;
        }
    }
    return false;
}

bool applyOption(std::string_view key, std::string_view raw, MariadbSettings& out,
                 std::string& problem) {
    std::string value;
    if (!decode(raw, value)) {
        problem = "option \"" + std::string(key) + "\" has a malformed %-escape or a NUL byte";
        return false;
    }
    if (key == "socket") {
        out.socket = value;
    } else if (key == "ssl_mode") {
        if (!parseTls(value, out.tls)) {
            problem =
                "ssl_mode must be disable, require, verify-ca or verify-full (or DISABLED, "
                "REQUIRED, VERIFY_CA, VERIFY_IDENTITY)";
            return false;
        }
    } else if (key == "ssl_ca") {
        out.sslCa = value;
    } else if (key == "connect_timeout") {
        if (!parseNumber(value, 1, kMaxConnectTimeout, out.connectTimeoutSeconds)) {
            problem = "connect_timeout must be a number of seconds from 1 to " +
                      std::to_string(kMaxConnectTimeout);
            return false;
        }
    } else {
        problem = "unknown option \"" + std::string(key) +
                  "\" (known: socket, ssl_mode, ssl_ca, connect_timeout, vorn_*)";
        return false;
    }
    return true;
}

// Host and port of the authority after the user information.
bool parseHostPort(std::string_view hostPort, MariadbSettings& out, std::string& problem) {
    std::string_view host = hostPort;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            problem = "the host's '[' has no ']'";
            return false;
        }
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!port.empty() && port.front() != ':') {
            problem = "text after the host's ']' is no port";
            return false;
        }
        port = port.empty() ? port : port.substr(1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (!port.empty() && !parseNumber(port, 1, 65535, out.port)) {
        problem = "the port must be a number from 1 to 65535";
        return false;
    }
    if (!decode(host, out.host)) {
        problem = "the host has a malformed %-escape";
        return false;
    }
    return true;
}

bool parseAuthority(std::string_view authority, MariadbSettings& out, std::string& problem) {
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        if (!decode(userInfo.substr(0, colon), out.user) ||
            (colon != std::string_view::npos &&
             !decode(userInfo.substr(colon + 1), out.password))) {
            problem = "the user or password has a malformed %-escape or a NUL byte";
            return false;
        }
        authority.remove_prefix(at + 1);
    }
    return parseHostPort(authority, out, problem);
}

bool parseUrl(std::string_view text, MariadbSettings& out, std::string& problem) {
    const std::string_view scheme = urlScheme(text);
    if (!equalsIgnoreCase(scheme, "mariadb") && !equalsIgnoreCase(scheme, "mysql")) {
        problem = "not a mariadb:// or mysql:// URL";
        return false;
    }
    if (text.substr(scheme.size(), 3) != "://") {
        problem = "a MariaDB URL is mariadb://user:password@host:port/database";
        return false;
    }
    const std::size_t queryStart = urlQueryStart(text);
    const std::string_view rest = text.substr(
        scheme.size() + 3, queryStart == std::string_view::npos ? std::string_view::npos
                                                                : queryStart - scheme.size() - 3);
    const std::size_t at = rest.rfind('@');
    const std::size_t slash = rest.find('/', at == std::string_view::npos ? 0 : at);
    if (!parseAuthority(rest.substr(0, slash), out, problem)) {
        return false;
    }
    if (slash != std::string_view::npos && !decode(rest.substr(slash + 1), out.database)) {
        problem = "the database name has a malformed %-escape or a NUL byte";
        return false;
    }
    if (queryStart == std::string_view::npos) {
        return true;
    }
    return forEachBackendOption(text.substr(queryStart + 1), problem,
                                [&](std::string_view key, std::string_view value) {
                                    return applyOption(key, value, out, problem);
                                });
}

}  // namespace

bool MariadbSettings::parse(const std::string& url, MariadbSettings& out, std::string& problem) {
    out = MariadbSettings{};
    if (parseUrl(url, out, problem)) {
        if (out.host.empty() && out.socket.empty()) {
            problem = "a MariaDB URL needs a host (or ?socket=/path/to/mysqld.sock)";
        } else {
            return true;
        }
    }
    // A key or value quoted in the problem may be a secret the URL holds.
    problem = "invalid MariaDB URL: " +
              platform::SecretMask::mask(problem, platform::SecretMask::urlValues(url));
    return false;
}

}  // namespace vorn::dal
