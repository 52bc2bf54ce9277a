#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dal_fixture.h"
#include "log_capture.h"

namespace vorn::test {
namespace {

using platform::LogLevel;

// Every error record is one "[VORNLib]" line about session, with no secret.
void expectOneScrubbedError(const LogCapture& log, const std::string& mentions) {
    const auto errors = log.at(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].code, errc::kDataSourceInvalid);
    EXPECT_EQ(errors[0].text.rfind("[VORNLib]", 0), 0U) << errors[0].text;
    EXPECT_NE(errors[0].text.find(mentions), std::string::npos) << errors[0].text;
    EXPECT_EQ(errors[0].text.find("s3cret"), std::string::npos) << errors[0].text;
    EXPECT_EQ(errors[0].text.find('\n'), std::string::npos) << errors[0].text;
}

using DataSourceTest = DalTest;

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

    ASSERT_EQ(bindDataSources(" x.first = sqlite:" + m_dir.file("store.db") +
                              " ; ; x.second=sqlite:" + m_dir.file("third.db") +
                              "?busy_timeout=100&journal_mode=delete&synchronous=normal;"),
              0U);
    EXPECT_EQ(query("x.first", "select * from t order by id"), seededRows());
    EXPECT_EQ(query("x.second", "pragma journal_mode"), (Rows{{"delete"}}));
    EXPECT_EQ(query("x.first", "pragma journal_mode"), (Rows{{"wal"}}));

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
        {"sqlite:", "needs a file path"},
        {"sqlite://db1/x.db", "not a host"},
        {"sqlite:/x.db?mode=rx", "mode must be"},
        {"sqlite:/x.db?busy_timeout=-1", "busy_timeout"},
        {"sqlite:/x.db?password=s3cret", "unknown option \"password\""},
        {"sqlite:/x.db?mode", "has no value"},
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

TEST_F(DataSourceTest, EnvironmentBindingsAreReadAndMalformedOnesBindNothing) {
    ASSERT_EQ(bindDataSource("x.runtime", "sqlite:" + m_dir.file("runtime.db")), 0U);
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

TEST_F(DataSourceTest, ReadOnlyAndUnopenableFilesReturnStoreCodes) {
    seed();
    const std::string file = m_dir.file("store.db");
    ASSERT_EQ(bindDataSource("x.ro", "sqlite:" + file + "?mode=ro"), 0U);
    EXPECT_EQ(query("x.ro", "select * from t order by id"), seededRows());
    for (const char* sql : {"insert into t values(3, 'x')", "create table u(v)"}) {
        const ExecResult status = run("x.ro", sql);
        EXPECT_EQ(status.errorCode(), 8U) << sql;  // SQLITE_READONLY
        EXPECT_EQ(detailOf(status), "attempt to write a readonly database");
    }

    std::ofstream(m_dir.file("plain")) << "not a directory";
    const struct {
        std::string url;
        std::uint64_t code;
    } unopenable[] = {
        {"sqlite:" + m_dir.file("plain") + "/x.db", 14},  // SQLITE_CANTOPEN
        {"sqlite:" + m_dir.file("missing.db") + "?mode=rw", 14},
        {"sqlite:" + m_dir.file("plain"), 26},  // SQLITE_NOTADB
    };
    for (const auto& c : unopenable) {
        ASSERT_EQ(bindDataSource("x.cantopen", c.url), 0U);
        for (int attempt = 0; attempt < 2; ++attempt) {  // each call tries again
            const ExecResult status = run("x.cantopen", "create table t(v)");
            EXPECT_EQ(status.errorCode(), c.code) << c.url;
            EXPECT_FALSE(detailOf(status).empty());
        }
    }
    unbindDataSource("x.ro");
    unbindDataSource("x.cantopen");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("missing.db")));
    EXPECT_EQ(all(), seededRows());
}

}  // namespace
}  // namespace vorn::test
