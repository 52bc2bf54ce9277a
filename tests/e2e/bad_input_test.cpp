// Bad input gets a nonzero code, a clean log line and the last error, whose
// category and SQLSTATE are the same for the same fault on every store, and
// loses nothing that was already stored; the next call that succeeds clears
// the last error. Empty statements are refused without opening a session.
// The session-name rule, which also shows that the guard's own name is
// ignored. Malformed bindings: tests/dal/data_source_test.cpp; transaction
// calls: batch_exec_test.cpp and bound_statement_test.cpp, their answers when
// misplaced: tests/conformance/log_rules_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "log_capture.h"
#include "render_case.h"
#include "store_fixture.h"
#include "vorn/diagnostics.h"
#include "vorn/vorn.h"

namespace vorn::test {
namespace {

class BadInputTest;

struct BadInput {
    const char* name;
    // Prepares the store for the case.
    std::function<void(BadInputTest&)> arrange;
    const char* sql;
    std::uint64_t sqliteCode;  // the code on SQLite; on PostgreSQL too for a refusal
    const char* sqlstate;      // as lastError() tells it on every store
    ErrorCategory category;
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
    const BadInput& c = GetParam();
    c.arrange(*this);
    LogCapture log;

    const unsigned long code = runWrite(c.sql);

    const bool refused = c.category == ErrorCategory::Refused;
    EXPECT_EQ(code,
              onPostgres() && !refused ? platform::pgCodeFromSqlstate(c.sqlstate) : c.sqliteCode);
    const ErrorInfo last = lastError();
    EXPECT_EQ(last.code, code);
    EXPECT_EQ(last.category, c.category) << toString(last.category);
    EXPECT_EQ(last.sqlstate, c.sqlstate);
    EXPECT_EQ(last.storeCode, onPostgres() || refused ? 0 : c.sqliteCode);
    EXPECT_EQ(last.session, "default");
    EXPECT_FALSE(last.message.empty());
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        EXPECT_EQ(record.text.rfind("[VORNLib]", 0), 0u) << record.text;
        EXPECT_TRUE(isOneCleanLine(record.text)) << record.text;
        EXPECT_EQ(record.text.find("s3cret"), std::string::npos) << record.text;
    }

    restoreDefaultBinding();
    EXPECT_EQ(keptRows(), seededKept());
    const ErrorInfo cleared = lastError();
    EXPECT_EQ(cleared.code, 0u);
    EXPECT_EQ(cleared.category, ErrorCategory::None);
    EXPECT_TRUE(cleared.message.empty() && cleared.sqlstate.empty() && cleared.session.empty());
}

void nothing(BadInputTest&) {}

using Category = ErrorCategory;

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"SyntaxError", nothing, "delete from kept wher id = 1", 1, "42601",
                 Category::Syntax},
        BadInput{"MissingTable", nothing, "delete from missing", 1, "42P01", Category::Syntax},
        BadInput{"MissingColumn", nothing, "select nothere from kept", 1, "42703",
                 Category::Syntax},
        BadInput{"PrimaryKey", nothing, "insert into kept values(1, 'x')", 1555, "23505",
                 Category::Constraint},
        BadInput{"EmptyStatement", nothing, "", 1, "", Category::Refused},
        BadInput{"SecondStatement", nothing, "insert into kept values(4, 'd'); drop table kept",
                 platform::errc::kMultipleStatements, "42601", Category::Refused},
        BadInput{"ControlCharactersInTheError", nothing,
                 "insert into \"evil\r\n[VORNLib]forged\x1b[2J\" values(1)", 1, "42P01",
                 Category::Syntax},
        BadInput{"ReadOnlyStore",
                 [](BadInputTest& test) {
                     const std::string url =
                         onPostgres() ? test.readOnlyDefaultUrl()
                                      : "sqlite:" + test.dir().file("default.db") + "?mode=ro";
                     ASSERT_EQ(bindDataSource("default", url), 0u);
                 },
                 "delete from kept", 8, "25006", Category::Permission},
        BadInput{"UnreachableStore",
                 [](BadInputTest& test) {
                     std::ofstream(test.dir().file("plain-file")) << "not a directory";
                     const std::string url =
                         onPostgres()
                             ? "postgresql://vorn:s3cret@127.0.0.1:1/none?connect_timeout=2"
                             : "sqlite:" + test.dir().file("plain-file/x.db");
                     ASSERT_EQ(bindDataSource("default", url), 0u);
                 },
                 "delete from kept", 14, "08001", Category::ConnectionLost}),
    [](const auto& test) { return std::string(test.param.name); });

class ExecutorTest : public StoreTest {};

// What each call logs is in tests/conformance/log_rules_test.cpp; here, what
// the calls do.
TEST_F(ExecutorTest, EmptyStatementsAreRefusedWithoutOpeningASession) {
    CVORN* db = nullptr;
    GuardDB guard("TaskDB", db, false);
    CVORNsqlstr statement;
    statement.assign("create table t(x integer)");
    statement.clear();
    CVORNReader reader;

    EXPECT_EQ(db->execWriteSQL(statement), 1u);
    EXPECT_EQ(db->execReadSQL(statement, reader), 1u);
    EXPECT_FALSE(reader.hasNextElement());
    EXPECT_FALSE(storeUsed("default"));
}

// The process identity used by the session-name rule.
std::uint64_t g_processId = 0;
std::uint64_t fakeProcessId() {
    return g_processId;
}

struct SessionCase {
    bool useProcessSessionName;
    std::uint64_t processId;
    const char* session;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
    *out << (c.useProcessSessionName ? "by process " : "flag clear, process ") << c.processId;
}

class SessionNameTest : public StoreTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionNameTest, ChoosesTheStoreByFlagAndProcessIdentity) {
    g_processId = GetParam().processId;
    platform::setProcessIdSource(&fakeProcessId);

    CVORN* db = nullptr;
    GuardDB guard("SettingInfoDB", db, GetParam().useProcessSessionName);
    EXPECT_STREQ(static_cast<MIRAsqlDB*>(db)->sessionName(), GetParam().session);
    CVORNsqlstr create;
    create.assign("create table marker(x integer)");
    ASSERT_EQ(db->execWriteSQL(create), 0u);

    for (const char* session : {"default", "NeBackupDB", "NeUpgradeDB", "SettingInfoDB"}) {
        EXPECT_EQ(storeUsed(session), std::string(session) == GetParam().session) << session;
    }
}

INSTANTIATE_TEST_SUITE_P(Rule, SessionNameTest,
                         ::testing::Values(SessionCase{false, 4073, "default"},
                                           SessionCase{false, 4222, "default"},
                                           SessionCase{false, 1234, "default"},
                                           SessionCase{true, 4073, "NeBackupDB"},
                                           SessionCase{true, 4222, "NeBackupDB"},
                                           SessionCase{true, 4073 + 65536, "NeBackupDB"},
                                           SessionCase{true, 4222 + 3 * 65536, "NeBackupDB"},
                                           SessionCase{true, 4074, "NeUpgradeDB"},
                                           SessionCase{true, 65536, "NeUpgradeDB"},
                                           SessionCase{true, 1234, "NeUpgradeDB"}));

}  // namespace
}  // namespace vorn::test
