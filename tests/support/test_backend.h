#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "vorn/datasource.h"
#include "vorn/platform/data_access.h"
#include "vorn/platform/error_codes.h"

#ifdef VORN_TEST_HAVE_MARIADB
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <memory>
#endif

namespace vorn::test {

// The store a suite runs against: the embedded SQLite default, or with
// VORN_TEST_BACKEND=postgresql the server named by VORN_TEST_PG_URL, with
// VORN_TEST_BACKEND=mariadb the one named by VORN_TEST_MARIADB_URL.
enum class Backend { Sqlite, Postgres, Mariadb };

// The value of an environment variable, or "" when it is not set.
inline std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

inline Backend backendUnderTest() {
    const std::string name = environment("VORN_TEST_BACKEND");
    return name == "postgresql" ? Backend::Postgres
           : name == "mariadb"  ? Backend::Mariadb
                                : Backend::Sqlite;
}

inline bool onPostgres() {
    return backendUnderTest() == Backend::Postgres;
}

inline bool onMariadb() {
    return backendUnderTest() == Backend::Mariadb;
}

// The test server's URL (as "scripts/pg-server start <dir>" prints it), or ""
// when none was started for the tests. The only reader of the variable.
inline std::string postgresUrl() {
    return environment("VORN_TEST_PG_URL");
}

inline const char* const kNoServer =
    "VORN_TEST_PG_URL is not set: start a throwaway server with \"scripts/pg-server start <dir>\" "
    "and export the lines it prints";

// The shell command that restarts the test server (VORN_TEST_PG_RESTART, e.g.
// "scripts/pg-server restart <dir>"), or "" when none was given.
inline std::string restartCommand() {
    return environment("VORN_TEST_PG_RESTART");
}

inline const char* const kNoRestart =
    "VORN_TEST_PG_RESTART is not set: give it a shell command that restarts the server, e.g. "
    "\"scripts/pg-server restart <dir>\"";

// url with further query options ("a=b&c=d").
inline std::string withOptions(const std::string& url, const std::string& options) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + options;
}

// The store's code for an error: SQLite's extended result code, or the code
// that carries PostgreSQL's SQLSTATE.
inline std::uint64_t storeCode(std::uint64_t sqliteCode, const char* sqlstate) {
    return onPostgres() ? platform::pgCodeFromSqlstate(sqlstate) : sqliteCode;
}

// Runs one statement on a session bound to the server itself (for set-up).
inline bool adminExecute(const std::string& sql) {
    static const char* const kAdmin = "vorn_test_admin";
    if (bindDataSource(kAdmin, postgresUrl()) != 0) {
        return false;
    }
    platform::DataSession session(kAdmin);
    return session.execute("test:admin:0", platform::SqlKind::Write, sql, platform::NoParameters{})
        .ok();
}

// A URL of the test server whose unqualified table names live in schema.
inline std::string postgresUrlForSchema(const std::string& schema) {
    return withOptions(postgresUrl(), "options=-c%20search_path%3D" + schema);
}

// pgbouncer in transaction pooling mode in front of the test server
// (VORN_TEST_PG_POOLER_URL, as "scripts/pg-cluster start" prints it), or "".
// Behind it no session setting survives a transaction, so a test's stores are
// databases of their own instead of schemas.
inline std::string poolerUrl() {
    return environment("VORN_TEST_PG_POOLER_URL");
}

// url with its database replaced by database.
inline std::string withDatabase(const std::string& url, const std::string& database) {
    const std::size_t authority = url.find("://");
    const std::size_t path = url.find('/', authority == std::string::npos ? 0 : authority + 3);
    if (path == std::string::npos) {
        return url + "/" + database;
    }
    const std::size_t query = url.find('?', path);
    return url.substr(0, path + 1) + database +
           (query == std::string::npos ? std::string() : url.substr(query));
}

// A store of its own for a test on the PostgreSQL server: a schema, or behind
// the pooler a database reached through it (vorn_pool_mode=transaction). name
// is new and in lower case.
struct PgScratchStore {
    std::string url;   // to bind a session name to
    std::string drop;  // the statement that removes it
};

inline bool makePgScratchStore(const std::string& name, PgScratchStore& out) {
    if (poolerUrl().empty()) {
        out.url = postgresUrlForSchema(name);
        out.drop = "drop schema \"" + name + "\" cascade";
        return adminExecute("create schema \"" + name + "\"");
    }
    out.url = withOptions(withDatabase(poolerUrl(), name), "vorn_pool_mode=transaction");
    out.drop = "drop database \"" + name + "\" with (force)";
    return adminExecute("create database \"" + name + "\" strategy file_copy");
}

// The URL of a scratch store (named name) with a server setting for its new
// sessions: a startup option, or behind the pooler, which refuses those, the
// database's own default, its server connections ended so that the pooler
// opens new ones, which take it.
inline std::string withServerSetting(const std::string& name, const PgScratchStore& store,
                                     const std::string& key, const std::string& value) {
    if (poolerUrl().empty()) {
        return store.url + "%20-c%20" + key + "%3D" + value;
    }
    adminExecute("alter database \"" + name + "\" set " + key + " = " + value);
    adminExecute("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + name +
                 "'");
    return store.url;
}

// The MariaDB test server's URL (as "scripts/mariadb-server start <dir>"
// prints it: mariadb://user:password@host:port/database), or "" when none was
// started for the tests. The only reader of the variable.
inline std::string mariadbUrl() {
    return environment("VORN_TEST_MARIADB_URL");
}

inline const char* const kNoMariadbServer =
    "VORN_TEST_MARIADB_URL is not set: start a throwaway server with \"scripts/mariadb-server "
    "start <dir>\" and export the lines it prints";

#ifdef VORN_TEST_HAVE_MARIADB
// What mysql_real_connect needs of a mariadb:// (or mysql://) URL; user,
// password and database percent-decoded, port 0 for the default.
struct MariadbUrlParts {
    std::string user, password, host, database;
    unsigned int port = 0;
};

inline std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [&text](std::size_t at) {
            return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) != 0;
        };
        if (text[i] == '%' && hex(i + 1) && hex(i + 2)) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// False when url is not of the form scheme://[user[:password]@]host[:port][/database][?...].
inline bool parseMariadbUrl(const std::string& url, MariadbUrlParts& out) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return false;
    }
    const std::size_t start = scheme + 3;
    const std::size_t query = std::min(url.find('?', start), url.size());
    const std::size_t path = std::min(url.find('/', start), query);
    std::string authority = url.substr(start, path - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        out.user = percentDecoded(userInfo.substr(0, colon));
        out.password = colon == std::string::npos ? "" : percentDecoded(userInfo.substr(colon + 1));
        authority.erase(0, at + 1);
    }
    const std::size_t portColon = authority.rfind(':');
    const bool hasPort =
        portColon != std::string::npos && authority.find(']', portColon) == std::string::npos;
    out.host = authority.substr(0, hasPort ? portColon : std::string::npos);
    if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']') {
        out.host = out.host.substr(1, out.host.size() - 2);
    }
    if (hasPort) {
        const std::string port = authority.substr(portColon + 1);
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        out.port = static_cast<unsigned int>(std::stoul(port));
    }
    out.database = path < query ? percentDecoded(url.substr(path + 1, query - path - 1)) : "";
    return !out.host.empty();
}

// Runs one statement on the MariaDB test server as the URL's user, through
// libmariadb itself rather than the library (for set-up and for checking what
// the library wrote). On failure the reason goes to error, where given.
inline bool mariadbAdminExecute(const std::string& sql, std::string* error = nullptr) {
    const auto fail = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    MariadbUrlParts url;
    if (mariadbUrl().empty()) {
        return fail(kNoMariadbServer);
    }
    if (!parseMariadbUrl(mariadbUrl(), url)) {
        return fail(
            "VORN_TEST_MARIADB_URL is not a mariadb://user:password@host:port/database URL");
    }
    const std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn(mysql_init(nullptr), mysql_close);
    if (!conn) {
        return fail("mysql_init failed");
    }
    const unsigned int timeoutSeconds = 10;
    const unsigned int tcp = MYSQL_PROTOCOL_TCP;
    mysql_options(conn.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSeconds);
    mysql_options(conn.get(), MYSQL_OPT_PROTOCOL, &tcp);
    mysql_options(conn.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (mysql_real_connect(conn.get(), url.host.c_str(), url.user.c_str(), url.password.c_str(),
                           url.database.empty() ? nullptr : url.database.c_str(), url.port, nullptr,
                           0) == nullptr ||
        mysql_real_query(conn.get(), sql.data(), sql.size()) != 0) {
        return fail(mysql_error(conn.get()));
    }
    // A statement with rows (a SELECT) must have them read before it counts.
    MYSQL_RES* rows = mysql_store_result(conn.get());
    if (rows != nullptr) {
        mysql_free_result(rows);
    } else if (mysql_field_count(conn.get()) != 0) {
        return fail(mysql_error(conn.get()));
    }
    return true;
}
#endif

inline std::string uniqueSchemaName() {
    std::random_device seed;
    std::mt19937_64 generator(seed());
    return "vt_" + std::to_string(generator() % 1000000000000ULL);
}

}  // namespace vorn::test
