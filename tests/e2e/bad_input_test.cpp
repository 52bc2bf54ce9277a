// Bad input gets a nonzero code and a clean log line, and loses nothing that
// was already stored.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <functional>
#include <string>

#include "log_capture.h"
#include "store_fixture.h"
#include "vorn/vorn.h"

namespace vorn::test {
namespace {

using platform::LogLevel;

struct BadInput {
    const char* name;
    // Prepares the store for the case; gets the data directory.
    std::function<void(const ScratchDir&)> arrange;
    const char* sql;
    unsigned long code;  // 0: any nonzero code
};

class BadInputTest : public StoreTest, public ::testing::WithParamInterface<BadInput> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_EQ(runWrite("create table kept(id integer, name text)"), 0u);
        ASSERT_EQ(runWrite("insert into kept values(1, 'a'), (2, 'b'), (3, 'c')"), 0u);
    }
    void TearDown() override {
        unbindDataSource("default");
        ::unsetenv("VORN_DATASOURCES");
        StoreTest::TearDown();
    }
};

bool isOneCleanLine(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

TEST(DataSourceBinding, UnknownSchemesAreRefusedAtBindTimeWithoutLeakingSecrets) {
    LogCapture log;
    EXPECT_EQ(bindDataSource("default", "mysql://root:s3cret@localhost/db"),
              platform::errc::kDataSourceInvalid);
    EXPECT_EQ(bindDataSources("NeBackupDB=sqlite:/tmp/b.db;default=mysql://root:s3cret@h/db"),
              platform::errc::kDataSourceInvalid);
    // Nothing of a refused list is bound.
    EXPECT_EQ(describeDataSource("NeBackupDB").find("/tmp/b.db"), std::string::npos);
    ASSERT_FALSE(log.at(LogLevel::Error).empty());
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    }
}

TEST_P(BadInputTest, FailsCleanlyAndKeepsTheStoredRows) {
    GetParam().arrange(m_dir);
    LogCapture log;

    const unsigned long code = runWrite(GetParam().sql);

    EXPECT_NE(code, 0u);
    if (GetParam().code != 0) {
        EXPECT_EQ(code, GetParam().code);
    }
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        EXPECT_EQ(record.text.rfind("[VORNLib]", 0), 0u) << record.text;
        EXPECT_TRUE(isOneCleanLine(record.text)) << record.text;
        EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    }

    unbindDataSource("default");
    ::unsetenv("VORN_DATASOURCES");
    EXPECT_EQ(runQuery("select id, name from kept order by id", 2),
              (Rows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
}

void nothing(const ScratchDir&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"SyntaxError", nothing, "delete from kept wher id = 1", 1},
        BadInput{"MissingTable", nothing, "delete from missing", 1},
        BadInput{"SecondStatement", nothing, "insert into kept values(4, 'd'); drop table kept",
                 platform::errc::kMultipleStatements},
        BadInput{"ControlCharactersInTheError", nothing,
                 "insert into \"evil\r\n[VORNLib]forged\x1b[2J\" values(1)", 1},
        BadInput{"ReadOnlyDatabase",
                 [](const ScratchDir& dir) {
                     ASSERT_EQ(bindDataSource("default",
                                              "sqlite:" + dir.file("default.db") + "?mode=ro"),
                               0u);
                 },
                 "delete from kept", 8},
        BadInput{"UnwritablePath",
                 [](const ScratchDir& dir) {
                     std::ofstream(dir.file("plain-file")) << "not a directory";
                     ASSERT_EQ(bindDataSource("default", "sqlite:" + dir.file("plain-file/x.db")),
                               0u);
                 },
                 "delete from kept", 14},
        BadInput{"UnknownScheme",
                 [](const ScratchDir&) {
                     ::setenv("VORN_DATASOURCES", "default=mysql://root:s3cret@localhost/db", 1);
                 },
                 "delete from kept", platform::errc::kDataSourceInvalid},
        BadInput{"MalformedBindings",
                 [](const ScratchDir&) {
                     ::setenv("VORN_DATASOURCES", "default=sqlite:/tmp/x.db;;password=s3cret", 1);
                 },
                 "delete from kept", platform::errc::kDataSourceInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::test
