// Failures: SQLSTATE codes, PostgreSQL's message as the detail, nothing lost,
// and no connection secret in any detail or log line.
#include <stdlib.h>

#include "log_capture.h"
#include "pg_fixture.h"

namespace vorn::test {
namespace {

bool isOneLine(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

class PgErrors : public PgTest {
  protected:
    void SetUp() override {
        PgTest::SetUp();
        if (!IsSkipped()) {
            m_kept = freshTable("", "id int8 primary key, name text");
            ASSERT_TRUE(
                run(m_session, "insert into " + m_kept + " values (1, 'a'), (2, 'b')").ok());
        }
    }
    Rows keptRows() const { return all(m_kept); }

    std::string m_kept;
};

TEST_F(PgErrors, FailuresCarryTheSqlstateAndTheServersMessage) {
    const struct {
        const char* what;
        std::string sql;
        SqlKind kind;
        std::uint64_t code;
        const char* detailStart;
    } cases[] = {
        {"unique violation", "insert into " + m_kept + " values (1, 'again')", SqlKind::Write,
         pgCode("23505"), "duplicate key value violates unique constraint"},
        {"missing table", "delete from no_such_table_here", SqlKind::Write, pgCode("42P01"),
         "relation \"no_such_table_here\" does not exist"},
        {"missing table, read", "select * from no_such_table_here", SqlKind::Read, pgCode("42P01"),
         "relation \"no_such_table_here\" does not exist"},
        {"syntax error", "delete from " + m_kept + " wher id = 1", SqlKind::Write, pgCode("42601"),
         "syntax error at or near"},
        {"bad number", "insert into " + m_kept + " values ('x', 'y')", SqlKind::Write,
         pgCode("22P02"), "invalid input syntax for type bigint"},
        {"division by zero", "select 1 / 0", SqlKind::Read, pgCode("22012"), "division by zero"},
        {"second statement", "insert into " + m_kept + " values (3, 'c'); drop table " + m_kept,
         SqlKind::Write, errc::kMultipleStatements,
         "cannot insert multiple commands into a prepared statement"},
        {"second statement, read", "select 1; select 2", SqlKind::Read, errc::kMultipleStatements,
         "cannot insert multiple commands"},
        {"second statement after a comment", "select 1 /* ; */; -- x\n select 2", SqlKind::Read,
         errc::kMultipleStatements, "cannot insert multiple commands"},
        {"line breaks in the message", "select * from \"no\r\nsuch\"", SqlKind::Read,
         pgCode("42P01"), "relation \"no"},
        {"COPY from the client", "copy " + m_kept + " from stdin", SqlKind::Write, pgCode("0A000"),
         "COPY FROM STDIN and COPY TO STDOUT are not supported"},
    };
    for (const auto& c : cases) {
        const ExecResult status = run(m_session, c.sql, c.kind);
        EXPECT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.errorCode(), c.code) << c.what << ": " << detailOf(status);
        EXPECT_EQ(detailOf(status).rfind(c.detailStart, 0), 0U)
            << c.what << ": " << detailOf(status);
        EXPECT_TRUE(isOneLine(detailOf(status))) << c.what;
        EXPECT_EQ(keptRows(), (Rows{{"1", "a"}, {"2", "b"}})) << c.what;
    }
}

TEST_F(PgErrors, SemicolonsInsideTextsAndCommentsAreNotASecondStatement) {
    EXPECT_EQ(query(m_session, "select 'a;b', $$c;d$$, E'\\';' -- ; x\n ;"),
              (Rows{{"a;b", "c;d", "';"}}));
}

TEST_F(PgErrors, AnUnreachableServerFailsWithoutShowingThePassword) {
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
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    }
    // The name works again once bound to the server.
    ASSERT_EQ(bindDataSource(m_session, m_url), 0U);
    EXPECT_EQ(query(m_session, "select 1"), (Rows{{"1"}}));
}

TEST_F(PgErrors, MalformedUrlsAreRefusedAtBindTimeWithoutShowingThePassword) {
    const char* urls[] = {
        "postgresql://vorn:pw-s3cret@127.0.0.1:notaport/x",
        "postgresql://vorn:pw-s3cret@127.0.0.1/x?no_such_libpq_option=1",
        "postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_no_such_option=1",
        "postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_statement_rollback=maybe",
        "postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_fetch_rows=0",
        "postgresql://vorn:pw-%zz-s3cret@127.0.0.1/x",
    };
    for (const char* url : urls) {
        LogCapture log;
        EXPECT_EQ(bindDataSource(m_session, url), errc::kDataSourceInvalid) << url;
        const ExecResult status = run(m_session, "select 1");
        EXPECT_EQ(status.errorCode(), errc::kDataSourceInvalid) << url;
        EXPECT_EQ(detailOf(status).find("s3cret"), std::string::npos) << detailOf(status);
        ASSERT_FALSE(log.records().empty()) << url;
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
        }
    }
}

TEST_F(PgErrors, OurOwnUrlOptionsAreAcceptedAndTheRestGoToLibpq) {
    ASSERT_EQ(bindDataSource(m_session, urlWith("vorn_fetch_rows=7&application_name=vorn_probe&"
                                                "vorn_statement_rollback=on")),
              0U);
    EXPECT_EQ(query(m_session, "select current_setting('application_name')"),
              (Rows{{"vorn_probe"}}));
    EXPECT_EQ(query(m_session, "select count(*) from generate_series(1, 100)"), (Rows{{"100"}}));
    EXPECT_EQ(query(m_session, "select g from generate_series(1, 20) g").size(), 20U);
}

TEST_F(PgErrors, AStatementTimeoutSetInTheUrlEndsALongStatement) {
    ASSERT_EQ(bindDataSource(m_session, urlWith("options=-c%20statement_timeout%3D100")), 0U);
    const ExecResult status = run(m_session, "select pg_sleep(5)");
    EXPECT_EQ(status.errorCode(), pgCode("57014")) << detailOf(status);  // query_canceled
    EXPECT_EQ(query(m_session, "select 'next'"), (Rows{{"next"}}));
}

}  // namespace
}  // namespace vorn::test
