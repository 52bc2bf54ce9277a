#pragma once

#include <string>

namespace vorn::dal {

// The settings of a "mariadb://user:password@host:port/database?..." URL
// ("mysql://" is the same). User, password and database are percent-decoded.
// Options of the query part:
//   socket=/run/mysqld/mysqld.sock   connect through this Unix socket (host
//       and port are then ignored); without it the connection is TCP, also
//       for host "localhost", which Connector/C would otherwise take as the
//       default socket whatever the port
//   ssl_mode=disable|require|verify-ca|verify-full, or MySQL's names
//       DISABLED|REQUIRED|VERIFY_CA|VERIFY_IDENTITY: no TLS (the default);
//       TLS required (MYSQL_OPT_SSL_ENFORCE); TLS with the server's
//       certificate verified (MYSQL_OPT_SSL_VERIFY_SERVER_CERT as well).
//       Connector/C 3.3 verifies the certificate's chain and its host name
//       together, so verify-ca checks the host name too, as verify-full does
//   ssl_ca=<file>   the CA certificates to verify with (MYSQL_OPT_SSL_CA)
//   connect_timeout=<seconds>   1 to 3600, default 10
// and the library's own vorn_* options (source_options.h). Any other key is
// refused.
struct MariadbSettings {
    enum class Tls { Disable, Require, Verify };

    std::string user;
    std::string password;
    std::string host;
    unsigned int port = 0;  // 0: the connector's default, 3306
    std::string database;
    std::string socket;
    Tls tls = Tls::Disable;
    std::string sslCa;
    unsigned int connectTimeoutSeconds = 10;

    // Parses url; false with a problem text (free of secrets) when it is
    // malformed.
    static bool parse(const std::string& url, MariadbSettings& out, std::string& problem);
};

}  // namespace vorn::dal
