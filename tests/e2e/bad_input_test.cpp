// Bad input gets a nonzero code and a clean log line, and loses nothing that
// was already stored. Malformed bindings: tests/dal/data_source_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "log_capture.h"
#include "render_case.h"
#include "store_fixture.h"
#include "vorn/vorn.h"

namespace vorn::test {
namespace {

class BadInputTest;

struct BadInput {
    const char* name;
    // Prepares the store for the case.
    std::function<void(BadInputTest&)> arrange;
    const char* sql;
    std::uint64_t sqliteCode;
    const char* sqlstate;  // null: any nonzero code on PostgreSQL
};
VORN_PRINT_BY_NAME(BadInput);

class BadInputTest : public StoreTest, public ::testing::WithParamInterface<BadInput> {
  public:
    const ScratchDir& dir() const { return m_dir; }
    // A URL for the default session's schema with extra server options.
    std::string defaultSchemaUrl() const { return m_stores.at("default").url; }
    // The default session's store, its new sessions read-only.
    std::string readOnlyDefaultUrl() const {
        return withServerSetting(m_schemas.at("default"), m_stores.at("default"),
                                 "default_transaction_read_only", "on");
    }

  protected:
    void prepare() override { seedKept(); }
    // Puts the default session back on the store the test started with.
    void restoreDefaultBinding() {
        if (onPostgres()) {
            ASSERT_EQ(bindDataSource("default", defaultSchemaUrl()), 0u);
        } else {
            unbindDataSource("default");
        }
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

TEST_P(BadInputTest, FailsCleanlyAndKeepsTheStoredRows) {
    GetParam().arrange(*this);
    LogCapture log;

    const unsigned long code = runWrite(GetParam().sql);

    EXPECT_NE(code, 0u);
    if (!onPostgres()) {
        EXPECT_EQ(code, GetParam().sqliteCode);
    } else if (GetParam().sqlstate != nullptr) {
        EXPECT_EQ(platform::sqlstateFromCode(code), GetParam().sqlstate);
    }
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        EXPECT_EQ(record.text.rfind("[VORNLib]", 0), 0u) << record.text;
        EXPECT_TRUE(isOneCleanLine(record.text)) << record.text;
        EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    }

    restoreDefaultBinding();
    EXPECT_EQ(keptRows(), seededKept());
}

void nothing(BadInputTest&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"SyntaxError", nothing, "delete from kept wher id = 1", 1, "42601"},
        BadInput{"MissingTable", nothing, "delete from missing", 1, "42P01"},
        BadInput{"PrimaryKey", nothing, "insert into kept values(1, 'x')", 1555, "23505"},
        BadInput{"SecondStatement", nothing, "insert into kept values(4, 'd'); drop table kept",
                 platform::errc::kMultipleStatements, nullptr},
        BadInput{"ControlCharactersInTheError", nothing,
                 "insert into \"evil\r\n[VORNLib]forged\x1b[2J\" values(1)", 1, "42P01"},
        BadInput{"ReadOnlyStore",
                 [](BadInputTest& test) {
                     const std::string url =
                         onPostgres() ? test.readOnlyDefaultUrl()
                                      : "sqlite:" + test.dir().file("default.db") + "?mode=ro";
                     ASSERT_EQ(bindDataSource("default", url), 0u);
                 },
                 "delete from kept", 8, "25006"},
        BadInput{"UnreachableStore",
                 [](BadInputTest& test) {
                     std::ofstream(test.dir().file("plain-file")) << "not a directory";
                     const std::string url =
                         onPostgres()
                             ? "postgresql://vorn:s3cret@127.0.0.1:1/none?connect_timeout=2"
                             : "sqlite:" + test.dir().file("plain-file/x.db");
                     ASSERT_EQ(bindDataSource("default", url), 0u);
                 },
                 "delete from kept", 14, nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vorn::test
