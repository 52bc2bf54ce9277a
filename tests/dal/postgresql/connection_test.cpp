// PostgreSQL connections: URLs and their options, the server's errors, and
// no connection secret in any detail or log line (of a malformed URL:
// tests/dal/data_source_test.cpp).
#include <stdlib.h>

#include "dal_fixture.h"
#include "exec/dal/postgresql/errors.h"
#include "log_capture.h"

namespace vorn::test {
namespace {

bool isOneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

class PgConnection : public PgTest {
  protected:
    void prepare() override { seed(); }
};

// What the stores share is checked by the contract suite; these are
// PostgreSQL's own failures, and its own quoting (the lexer's dialect).
TEST_F(PgConnection, FailuresCarryTheSqlstateAndTheServersMessage) {
    const struct {
        const char* sql;
        SqlKind kind;
        const char* sqlstate;
        const char* detailStart;
    } cases[] = {
        {"insert into t values ('x', 'y')", SqlKind::Write, "22P02",
         "invalid input syntax for type integer"},
        {"select 1 / 0", SqlKind::Read, "22012", "division by zero"},
        {"copy t from stdin", SqlKind::Write, "0A000",
         "COPY FROM STDIN and COPY TO STDOUT are not supported"},
        {"select * from \"no\r\nsuch\"", SqlKind::Read, "42P01", "relation \"no such\""},
    };
    for (const auto& c : cases) {
        const ExecResult status = run(m_session, c.sql, c.kind);
        EXPECT_EQ(status.errorCode(), pgCode(c.sqlstate)) << c.sql << ": " << detailOf(status);
        EXPECT_EQ(detailOf(status).rfind(c.detailStart, 0), 0U)
            << c.sql << ": " << detailOf(status);
        EXPECT_TRUE(isOneLine(detailOf(status))) << detailOf(status);
    }
    EXPECT_EQ(all(), seededRows());
    EXPECT_EQ(query(m_session, "select 'a;b', $$c;d$$, E'\\';' -- ; x\n ;"),
              (Rows{{"a;b", "c;d", "';"}}));
}

TEST_F(PgConnection, UrlOptionsOfOurOwnAreTakenAndTheRestGoToLibpq) {
    const std::string rest = postgresUrl().substr(postgresUrl().find("://"));
    for (const char* scheme : {"postgresql", "postgres", "PostgreSQL"}) {
        ASSERT_EQ(bindDataSource(m_session, scheme + rest), 0U) << scheme;
        EXPECT_EQ(query(m_session, "select 1 + 1"), (Rows{{"2"}})) << scheme;
    }
    ASSERT_EQ(bindDataSource(m_session, withOptions(m_url,
                                                    "vorn_fetch_rows=7&application_name="
                                                    "vorn_probe&vorn_statement_rollback=on&"
                                                    "vorn_pool_mode=Session")),
              0U);
    EXPECT_EQ(query(m_session, "select current_setting('application_name')"),
              (Rows{{"vorn_probe"}}));
    EXPECT_EQ(query(m_session, "select g from generate_series(1, 20) g").size(), 20U);
    EXPECT_EQ(all(), seededRows());
}

// With vorn_statement_rollback=off, PostgreSQL's own rule: the transaction
// fails as a whole, and committing it says so.
TEST_F(PgConnection, WithoutStatementRollbackAFailureFailsTheTransaction) {
    ASSERT_EQ(bindDataSource(m_session, withOptions(m_url, "vorn_statement_rollback=off")), 0U);
    ASSERT_TRUE(DataSession(m_session.c_str()).beginTransaction().ok());
    ASSERT_TRUE(run(m_session, "insert into t values (3, 'c')").ok());
    EXPECT_EQ(run(m_session, "insert into t values (1, 'x')").errorCode(), pgCode("23505"));
    EXPECT_EQ(run(m_session, "insert into t values (4, 'd')").errorCode(), pgCode("25P02"));
    const ExecResult commit = DataSession(m_session.c_str()).commit();
    EXPECT_EQ(commit.errorCode(), pgCode("25P02"));
    EXPECT_FALSE(detailOf(commit).empty());
    ASSERT_TRUE(
        run(m_session, "insert into t values (5, 'e')").ok());  // the next call starts clean
    EXPECT_EQ(all(), (Rows{{"1", "one"}, {"2", "two"}, {"5", "e"}}));
}

TEST_F(PgConnection, AnUnreachableServerFailsWithoutShowingThePassword) {
    ::setenv("PGPASSWORD", "env-s3cret-word", 1);
    LogCapture log;
    // Port 1 on the loopback refuses at once.
    ASSERT_EQ(bindDataSource(m_session, "postgresql://vorn:url-s3cret-word@127.0.0.1:1/x"), 0U);
    const ExecResult status = run(m_session, "select 1");
    ::unsetenv("PGPASSWORD");
    EXPECT_EQ(status.errorCode(), pgCode("08001"));
    EXPECT_NE(detailOf(status).find("cannot connect to PostgreSQL"), std::string::npos)
        << detailOf(status);
    EXPECT_TRUE(isOneLine(detailOf(status)));
    EXPECT_EQ(detailOf(status).find("s3cret"), std::string::npos) << detailOf(status);
    EXPECT_EQ(describeDataSource(m_session).find("s3cret"), std::string::npos);
    EXPECT_EQ(log.containing("s3cret"), "");
    // The name works again once bound to the server.
    ASSERT_EQ(bindDataSource(m_session, m_url), 0U);
    EXPECT_EQ(all(), seededRows());
}

// libpq gives no SQLSTATE for a failed connect, so libpq's text tells it (in
// English; the refusals the test server can make are run in the diagnostics
// test): what the server sent, else what libpq saw.
TEST(PgConnectFailure, IsToldByLibpqsText) {
    const struct {
        const char* failed;  // libpq's text after "connection to server ... failed: "
        bool passwordNeeded;
        const char* sqlstate;
    } cases[] = {
        {"FATAL: sorry, too many clients already", false, "53300"},
        {"FATAL: remaining connection slots are reserved for non-replication superuser "
         "connections",
         false, "53300"},
        {"FATAL: the database system is starting up", false, "57P03"},
        {"FATAL: no pg_hba.conf entry for host \"10.0.0.2\", user \"u\", database \"d\", SSL off",
         false, "28000"},
        {"FATAL: role \"nobody\" does not exist", false, "28000"},
        {"FATAL: database \"nms\" does not exist", false, "3D000"},
        {"SSL error: certificate verify failed", false, "28000"},
        {"server certificate for \"db1\" does not match host name \"db2\"", false, "28000"},
        {"root certificate file \"/root/.postgresql/root.crt\" does not exist Either provide the "
         "file or change sslmode to disable server certificate verification.",
         false, "28000"},
        {"SSL error: tlsv1 alert unknown ca", false, "28000"},
        {"SSL SYSCALL error: EOF detected", false, "08006"},
        {"server closed the connection unexpectedly This probably means the server terminated "
         "abnormally before or while processing the request.",
         false, "08006"},
        {"Connection refused Is the server running on that host and accepting TCP/IP "
         "connections?",
         false, "08001"},
        {"could not translate host name \"certificate.example.net\" to address: Name or "
         "service not known",
         false, "08001"},
        // In another language only PQconnectionNeedsPassword tells.
        {"fe_sendauth: kein Passwort angegeben", true, "28P01"},
        {"FATAL: Passwort-Authentifizierung f\xC3\xBCr Benutzer \"u\" fehlgeschlagen", false,
         "08001"},
    };
    for (const auto& c : cases) {
        const std::string message =
            std::string("connection to server at \"db1\" (10.0.0.1), port 5432 failed: ") +
            c.failed;
        EXPECT_STREQ(dal::pgConnectState(message, c.passwordNeeded), c.sqlstate) << c.failed;
    }
}

// A failure of libpq's own, without an SQLSTATE, saying that the connection
// is gone, is a lost connection also while libpq does not see the connection
// broken yet (a batch that wrote into the socket of a crashed server).
TEST_F(PgConnection, LibpqsOwnTextOfALostConnectionIsALostConnection) {
    PGconn* open = PQconnectdb(postgresUrl().c_str());
    PGconn* closed = PQconnectdb("host=/nonexistent/vorn-test");
    ASSERT_EQ(PQstatus(open), CONNECTION_OK);
    EXPECT_EQ(PQsendQuery(closed, "select 1"), 0);  // "no connection to the server"
    PGresult* failure = PQmakeEmptyPGresult(closed, PGRES_FATAL_ERROR);
    const ExecResult status = dal::pgResultFailure(failure, open);
    EXPECT_EQ(status.errorCode(), pgCode("08006")) << detailOf(status);
    EXPECT_TRUE(dal::pgConnectionLost(failure, open));
    PQclear(failure);
    PQfinish(closed);
    PQfinish(open);
}

}  // namespace
}  // namespace vorn::test
