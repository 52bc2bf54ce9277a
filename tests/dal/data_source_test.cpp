// Session names bound to stores: explicit bindings, $VORN_DATASOURCES and the
// default file in $VORN_DATA_DIR; on SQLite files, the store always built.
#include <cstdlib>
#include <filesystem>

#include "dal_fixture.h"
#include "log_capture.h"

namespace vorn::test {
namespace {

using platform::LogLevel;

// Exactly one error record: one "[VORNLib]" line mentioning `mentions`, with no secret.
void expectOneScrubbedError(const LogCapture& log, const std::string& mentions) {
    const auto errors = log.at(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].code, errc::kDataSourceInvalid);
    EXPECT_EQ(errors[0].text.rfind("[VORNLib]", 0), 0U) << errors[0].text;
    EXPECT_NE(errors[0].text.find(mentions), std::string::npos) << errors[0].text;
    EXPECT_EQ(errors[0].text.find("s3cret"), std::string::npos) << errors[0].text;
    EXPECT_EQ(errors[0].text.find('\n'), std::string::npos) << errors[0].text;
}

using DataSourceTest = SqliteTest;

TEST_F(DataSourceTest, UnboundNameUsesFileInDataDirectory) {
    const std::string first = (m_dir.path() / "a" / "b").string();  // created on use
    const std::string second = (m_dir.path() / "c").string();
    ::setenv("VORN_DATA_DIR", first.c_str(), 1);
    unbindDataSource("default");
    EXPECT_EQ(describeDataSource("default"), "sqlite:" + first + "/default.db");
    ASSERT_TRUE(run("default", "create table t(v)").ok());
    EXPECT_TRUE(std::filesystem::exists(first + "/default.db"));

    // A new $VORN_DATA_DIR takes effect at the next session on this thread.
    ::setenv("VORN_DATA_DIR", second.c_str(), 1);
    EXPECT_EQ(run("default", "create table t(v)").errorCode(), 0U);
    EXPECT_TRUE(std::filesystem::exists(second + "/default.db"));
    ::unsetenv("VORN_DATA_DIR");
    EXPECT_EQ(describeDataSource("default"),
              "sqlite:" + (std::filesystem::current_path() / "default.db").string());
}

TEST_F(DataSourceTest, BindingsMoveSessionsAndFallBackWhenRemoved) {
    const std::string other = m_dir.file("other.db");
    seed();
    ASSERT_EQ(bindDataSource(m_session, "sqlite:" + other), 0U);
    EXPECT_EQ(describeDataSource(m_session), "sqlite:" + other);
    ASSERT_TRUE(run(m_session, "create table t(v)").ok());  // a fresh file
    ASSERT_TRUE(run(m_session, "insert into t values('moved')").ok());
    EXPECT_EQ(all(), (Rows{{"moved"}}));

    ASSERT_EQ(bindDataSources(" x.first = " + m_url +
                              " ; ; x.second=sqlite:" + m_dir.file("third.db") + ";"),
              0U);
    EXPECT_EQ(query("x.first", "select * from t order by id"), seededRows());
    EXPECT_EQ(describeDataSource("x.second"), "sqlite:" + m_dir.file("third.db"));

    ::setenv("VORN_DATA_DIR", m_dir.path().c_str(), 1);
    unbindDataSource(m_session);
    EXPECT_EQ(describeDataSource(m_session), "sqlite:" + m_dir.file(m_session + ".db"));
    EXPECT_EQ(run(m_session, "select * from t").errorCode(), 1U);  // the default is empty
    ::unsetenv("VORN_DATA_DIR");
}

TEST_F(DataSourceTest, MalformedBindingsFailEveryCallAndAreLoggedOnce) {
    seed();
    const struct {
        const char* url;
        const char* problem;
    } cases[] = {
        {"mysql://admin:s3cret@db1/nms", "unknown scheme \"mysql\""},
        {"no url at all", "not a URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        EXPECT_EQ(bindDataSource("bad", c.url), errc::kDataSourceInvalid);
        expectOneScrubbedError(log, c.problem);
        EXPECT_EQ(describeDataSource("bad"), "");
        DataSession s("bad");
        for (const ExecResult& status :
             {s.beginTransaction(),
              s.execute("id", SqlKind::Write, "create table t(v)", NoParameters{}), s.rollback()}) {
            EXPECT_EQ(status.errorCode(), errc::kDataSourceInvalid);
            EXPECT_NE(detailOf(status).find(c.problem), std::string::npos) << detailOf(status);
        }
        EXPECT_EQ(log.at(LogLevel::Error).size(), 1U);  // calls do not log again
    }
    unbindDataSource("bad");
    EXPECT_EQ(all(), seededRows());

    ::unsetenv("VORN_DATA_DIR");
    LogCapture log;
    EXPECT_EQ(bindDataSources("x.ok=sqlite:/tmp/ok.db;x.bad=ftp://u:s3cret@h/f"),
              errc::kDataSourceInvalid);
    expectOneScrubbedError(log, "\"x.bad\": unknown scheme");
    EXPECT_EQ(describeDataSource("x.ok"),
              "sqlite:" + (std::filesystem::current_path() / "x.ok.db").string());
    for (const char* name : {"", "a/b", ".."}) {  // names that cannot be a default file
        EXPECT_EQ(run(name, "select 1").errorCode(), errc::kDataSourceInvalid) << name;
    }
    EXPECT_EQ(DataSession(nullptr).beginTransaction().errorCode(), errc::kDataSourceInvalid);
}

// URLs whose secret showed in a text made from them: libpq's text about a
// value it cannot decode quotes it as written, and the masker read a URL
// otherwise than libpq. Binding only checks a URL; the refused ones are
// called too, which fails with the refusal.
TEST_F(DataSourceTest, NoTextMadeFromAUrlShowsItsSecret) {
    seed();
    const struct {
        const char* url;
        const char* secret;   // a part of the secret that must show nowhere
        const char* problem;  // what the refusal says; null for a valid URL
    } cases[] = {
        {"PostgreSQL://user:Zqwxm%00%028&&&A%FFmlmm&Qz@?sslmode=@&password=Zq%00Qz", "mlmm",
         "forbidden value %00 in percent-encoded value: \"***\""},
        {"postgresql://u:s3cret%zz@db@h/x", "s3cret", "invalid percent-encoded token: \"***\""},
        // Without its "//" libpq reads key=value text, and quotes its first word.
        {"postgresql::s3cret-pw@h/x", "s3cret", "missing \"=\" after \"postgresql::***@h/x\""},
        {"postgresql:?vorn_x:u:s3cret-pw@h", "s3cret", "unknown option \"vorn_x:"},
        {"postgresql:u:s3c ret@h/x", "s3c", "after \"(left out: it may hold a secret)\""},
        // libpq takes a line break into a password, and a blank into a value.
        {"postgresql://u:s3cret\nword@h/x", "s3cret", nullptr},
        {"postgresql://h/x?password=pass s3cret&sslmode=disable", "s3cret", nullptr},
        // A '?' in a password does not start the query, where a vorn_ option
        // would be looked for.
        {"postgresql://u:pw?vorn_s3cret@h/x", "s3cret", nullptr},
        // Refused at bind time, whatever the refusal says.
        {"postgresql://vorn:pw-s3cret@127.0.0.1:notaport/x", "s3cret", ""},
        {"postgresql://vorn:pw-s3cret@127.0.0.1/x?no_such_libpq_option=1", "s3cret", ""},
        {"postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_no_such_option=1", "s3cret", ""},
        {"postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_statement_rollback=maybe", "s3cret", ""},
        {"postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_fetch_rows=0", "s3cret", ""},
        {"postgresql://vorn:pw-s3cret@127.0.0.1/x?vorn_pool_mode=statement", "s3cret", ""},
        {"postgresql://vorn:pw-%zz-s3cret@127.0.0.1/x", "s3cret", ""},
        {"postgresql://vorn:pw-%00-s3cret@127.0.0.1/x", "s3cret", ""},
        {"postgresql://127.0.0.1/x?password=pw-%00-s3cret", "s3cret", ""},
        {"postgresql:vorn:pw-s3cret@127.0.0.1/x", "s3cret", ""},  // libpq quotes it all back
        {"postgresql://127.0.0.1/x?sslmode=disable?%70assword=pw-s3cret", "s3cret", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        const unsigned long code = bindDataSource("bad", c.url);
        EXPECT_EQ(log.containing(c.secret), "");
        EXPECT_EQ(describeDataSource("bad").find(c.secret), std::string::npos)
            << describeDataSource("bad");
        if (c.problem == nullptr) {
            EXPECT_EQ(code, 0U);
            continue;
        }
        EXPECT_EQ(code, errc::kDataSourceInvalid);
        EXPECT_FALSE(log.records().empty());
        const std::string detail = detailOf(run("bad", "select 1"));
        EXPECT_NE(detail.find(c.problem), std::string::npos) << detail;
        EXPECT_EQ(detail.find(c.secret), std::string::npos) << detail;
    }
    unbindDataSource("bad");
    EXPECT_EQ(all(), seededRows());
}

TEST_F(DataSourceTest, EnvironmentBindingsAreReadAndMalformedOnesBindNothing) {
    ASSERT_EQ(bindDataSource("x.runtime", m_url), 0U);
    ::setenv("VORN_DATASOURCES", ("x.env=sqlite:" + m_dir.file("env.db")).c_str(), 1);
    ASSERT_EQ(reloadDataSourcesFromEnvironment(), 0U);
    EXPECT_EQ(describeDataSource("x.env"), "sqlite:" + m_dir.file("env.db"));
    ASSERT_TRUE(run("x.env", "create table e(v)").ok());

    const char* malformed[] = {
        "x.env=sqlite:/a.db;garbage",
        "x.env=pg://nms:s3cret@db1/nms",
        "x.env=sqlite:/a.db;x.env=sqlite:/b.db",
        "=sqlite:/a.db",
    };
    for (const char* value : malformed) {
        SCOPED_TRACE(value);
        LogCapture log;
        ::setenv("VORN_DATASOURCES", value, 1);
        EXPECT_EQ(reloadDataSourcesFromEnvironment(), errc::kDataSourceInvalid);
        expectOneScrubbedError(log, "$VORN_DATASOURCES is invalid");
        for (const char* name : {"x.env", "default", "anything"}) {
            const ExecResult status = run(name, "select 1");
            EXPECT_EQ(status.errorCode(), errc::kDataSourceInvalid) << name;
            EXPECT_NE(detailOf(status).find("$VORN_DATASOURCES"), std::string::npos);
        }
        EXPECT_TRUE(run("x.runtime", "select 1").ok());  // run-time bindings still hold
        EXPECT_EQ(log.at(LogLevel::Error).size(), 1U);
    }
    ::unsetenv("VORN_DATASOURCES");
    EXPECT_EQ(reloadDataSourcesFromEnvironment(), 0U);
    unbindDataSource("x.runtime");
}

}  // namespace
}  // namespace vorn::test
