// Runs the translation cases of cases/*.test on each backend: each case's
// Oracle statements run through the driver on a fresh database (after
// cases/setup.sql) and the rows of its last statement, or its error, are
// compared with the expected ones (a backend's own expectation where the
// case gives one). Format: cases/README.md. The PostgreSQL cases run on the
// tests' cluster (tests/support/pg_cluster.h), each on a copy of a template
// holding the setup.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/pg/pg_driver.h"
#include "platform/sqlite/sqlite_driver.h"
#include "tests/support/case_runner.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>

using namespace arven;

namespace {

// ARVEN_TEST_DATA_DIR is a string literal, so it joins with "/cases" at compile time.
const QString kCases = QStringLiteral(ARVEN_TEST_DATA_DIR "/cases");

// Three callable functions, an open hook and a command handler are collected in one shared
// Extensions object, which both backends receive through their options. Each function is followed
// by 0 or 1, the number of arguments its callback reads.
std::shared_ptr<sql::Extensions> testExtensions()
{
    auto ext = std::make_shared<sql::Extensions>();
    ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_EMPRESA"),
                     {[](sql::Session& s, const std::vector<QVariant>&) {
                          // The session's EMPRESA variable is returned when set, otherwise 12.0.
                          // The server version in kPgTestFunctions has the same fallback, reading
                          // arven.empresa instead.
                          const QVariant v = s.variable(QStringLiteral("EMPRESA"));
                          return v.isValid() ? v : QVariant(12.0);
                      },
                      0, false});
    ext->addFunction(QStringLiteral("ARVEN.PERMISSAO_EMPRESA"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          // The result is 1 when the first argument converts to the integer 12,
                          // otherwise 0. For example, 12 gives 1 and 13 gives 0.
                          return QVariant(data::valueToInteger(a.at(0)) == 12 ? 1 : 0);
                      },
                      1, true});
    ext->addFunction(QStringLiteral("ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          // The number is appended as an integer, so an argument of 7 gives
                          // "FAZENDA 7".
                          return QVariant(QStringLiteral("FAZENDA %1").arg(data::valueToInteger(a.at(0))));
                      },
                      1, true});
    ext->addOpenHook([](sql::Session& s, const data::ConnectionParams&) {
        // A user the session already has is left as it is. Only an empty one becomes ARVEN_USER.
        if (s.user().isEmpty()) s.setUser(QStringLiteral("ARVEN_USER"));
    });
    ext->addCommandHandler([](sql::Session& s, const QString& st) {
        // Only statements starting with SET ROLE, in any case and after leading spaces, are
        // claimed. Every other statement returns false and is left unclaimed. A claimed statement
        // only sets ROLE to ARVEN_USER, whatever role it names.
        if (!st.trimmed().startsWith(QLatin1String("SET ROLE"), Qt::CaseInsensitive)) return false;
        s.setVariable(QStringLiteral("ROLE"), QStringLiteral("ARVEN_USER"));
        return true;
    });
    return ext;
}

// Binds the case's values the statement has; the others belong to another
// statement of the case.
void bindParams(data::Query& q, const std::vector<cases::CaseParam>& params)
{
    // A case's parameters are shared by all its statements, so a name the statement lacks is
    // skipped rather than reported.
    for (const cases::CaseParam& cp : params) {
        data::Param* p = q.params().findParam(cp.name);
        if (!p) continue;
        const QVariant& v = cp.value;
        // An invalid QVariant, which parseValue produces for NULL, clears the parameter.
        // QDateTime, QString and double go to their own setters. Everything else, which parseValue
        // leaves as qlonglong, is bound as an integer.
        if (!v.isValid()) p->clear();
        else if (v.typeId() == QMetaType::QDateTime) p->setAsDateTime(v.toDateTime());
        else if (v.typeId() == QMetaType::QString) p->setAsString(v.toString());
        else if (v.typeId() == QMetaType::Double) p->setAsFloat(v.toDouble());
        else p->setAsInteger(v.toLongLong());
    }
}

// This fixed instant is handed to both drivers as their clock, so expected rows that depend on the
// current date stay the same from run to run.
QDateTime caseClock() { return QDateTime(QDate(2024, 12, 13), QTime(10, 30, 45)); }

// The registered functions of testExtensions() as the PostgreSQL server has
// them: there a function that statements call in SQL is the server's.
const char* const kPgTestFunctions = R"SQL(
CREATE FUNCTION "X$ARVEN.PKG_ARVEN.GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT coalesce(CAST(NULLIF(current_setting('arven.empresa', true), '') AS numeric), 12) $f$;
CREATE FUNCTION "X$ARVEN.PERMISSAO_EMPRESA"(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$f$ SELECT CASE WHEN trunc(n) = 12 THEN 1 ELSE 0 END $f$;
CREATE FUNCTION "X$ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$f$ SELECT 'FAZENDA ' || trunc(n) $f$;
)SQL";

// On the file the session's user is the User_Name. On a server a User_Name
// is a login role the server authenticates; these cases run as the
// cluster's owner instead, which names the user it acts for.
std::unique_ptr<data::Connection> openConnection(data::Connection::DriverFactory factory, const QString& database)
{
    // The factory is moved into the connection. Open errors propagate from here into runOn's catch
    // through the CaseDatabase constructor.
    auto conn = std::make_unique<data::Connection>(std::move(factory));
    conn->params().set(QStringLiteral("Database"), database);
    // Only a file database gets a User_Name. A PostgreSQL address connects as whatever the address
    // itself authenticates.
    if (!pg::isPostgresAddress(database)) conn->params().set(QStringLiteral("User_Name"), QStringLiteral("arven_user"));
    conn->open();
    return conn;
}

// SYSDATE 2024-12-13 10:30:45, user ARVEN_USER, the folder's setup run.
class CaseDatabase : public cases::CaseDatabase {
public:
    // The constructor leaves a connection open on a database that already holds the folder's
    // setup, with a trace recorder attached for lastSent.
    explicit CaseDatabase(cases::Backend backend) : backend_(backend)
    {
        // The static is function-local, so setup.sql is read and split once, on the first
        // CaseDatabase, and every later case reuses that list.
        static const QStringList setup = cases::folderSetup(kCases);
        if (backend == cases::Backend::Postgres) {
            pg::PgOptions opt;
            opt.extensions = testExtensions();
            opt.clock = caseClock;
            // The template name is the hex hash of the setup statements, joined with NUL so
            // statement boundaries count, plus the function DDL. A change to either therefore
            // yields another template name.
            const QString tpl = QStringLiteral("cases_%1").arg(qHash(setup.join(QChar(0)) + QLatin1String(kPgTestFunctions)), 0, 16);
            // The lambda fills the template. The server functions are created first so they exist
            // when setup runs, then setup goes through the driver, as the cases' own statements
            // do.
            address_ = testing_pg::freshDatabase(tpl, [&](const QString& address) {
                testing_pg::execOn(address, QLatin1String(kPgTestFunctions));
                auto conn = openConnection(pg::pgDriverFactory(opt), address);
                for (const QString& s : setup) conn->execSQL(s);
            });
            // address_ is the fresh copy made from the template, and the case opens its own
            // connection on it.
            conn_ = openConnection(pg::pgDriverFactory(opt), address_);
        } else {
            sql::SqliteOptions opt;
            opt.extensions = testExtensions();
            opt.clock = caseClock;
            // ":memory:" gives each CaseDatabase an empty database of its own, so setup runs anew
            // for every case.
            conn_ = openConnection(sql::sqliteDriverFactory(opt), QStringLiteral(":memory:"));
            for (const QString& s : setup) conn_->execSQL(s);
        }
        trace_ = std::make_unique<data::TraceRecorder>(*conn_);
    }
    // The recorder is released before the connection it watches, and the connection before its
    // database is dropped. On SQLite address_ stays empty and nothing is dropped.
    ~CaseDatabase() override
    {
        trace_.reset();
        conn_.reset();
        if (!address_.isEmpty()) testing_pg::dropDatabase(address_);
    }

    void setUp(const QString& sql) override { conn_->execSQL(sql); }

    void execute(const QString& sql, const std::vector<cases::CaseParam>& params) override
    {
        data::Query q(conn_.get());
        q.setSQL(sql);
        bindParams(q, params);
        q.execSQL();
    }

    cases::CaseResult run(const QString& sql, const std::vector<cases::CaseParam>& params, bool wantRows) override
    {
        // The trace is cleared first, so if this statement sends nothing, lastSent is empty rather
        // than showing an earlier statement.
        trace_->clear();
        data::Query q(conn_.get());
        q.setSQL(sql);
        bindParams(q, params);
        cases::CaseResult r;
        // Without an expect: section the statement runs as a command, and the result returned is
        // empty.
        if (!wantRows) {
            q.execSQL();
            return r;
        }
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            r.columns << q.field(i).fieldName();
            // Type names are recorded per column, so compare can check a "types:" line against
            // them.
            r.types << data::fieldTypeName(q.field(i).dataType());
        }
        // Every row is copied as raw QVariant values. Turning them into text is left to cellText
        // in the comparison.
        for (; !q.eof(); q.next()) {
            std::vector<QVariant>& row = r.rows.emplace_back();
            for (int i = 0; i < q.fieldCount(); ++i) row.push_back(q.field(i).value());
        }
        return r;
    }

    // The result is the translated text of the last traced entry, or empty when nothing was traced
    // since the last clear.
    QString lastSent() const override { return trace_->count() ? trace_->entries().back().translated : QString(); }

private:
    cases::Backend backend_;
    QString address_;
    std::unique_ptr<data::Connection> conn_;
    std::unique_ptr<data::TraceRecorder> trace_;
};

// One test body for both backends: the backend is the suite's.
void runOn(cases::Backend backend, const cases::Case& c)
{
    // Only PostgreSQL can be unavailable here. The SQLite suite always runs.
    if (backend == cases::Backend::Postgres && !testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
    std::unique_ptr<CaseDatabase> db;
    // If building the database throws, this case fails with the exception text instead of the
    // exception escaping the test body. FAIL returns, so runCase never gets a null db.
    try {
        db = std::make_unique<CaseDatabase>(backend);
    } catch (const std::exception& e) {
        FAIL() << "the cases' database could not be made: " << e.what();
    }
    cases::runCase(c, *db, backend);
}

class TranslationCase : public ::testing::TestWithParam<cases::Case> {};
TEST_P(TranslationCase, Runs) { runOn(cases::Backend::Sqlite, GetParam()); }

class TranslationCaseOnPostgres : public ::testing::TestWithParam<cases::Case> {};
TEST_P(TranslationCaseOnPostgres, Runs) { runOn(cases::Backend::Postgres, GetParam()); }

// One file's cases are registered on both suites, under the same stem in cases/.
#define ARVEN_TRANSLATION_CASES(stem)                  \
    ARVEN_CASE_FILE(TranslationCase, kCases, stem);    \
    ARVEN_CASE_FILE(TranslationCaseOnPostgres, kCases, stem)

ARVEN_TRANSLATION_CASES(names);
ARVEN_TRANSLATION_CASES(literals);
ARVEN_TRANSLATION_CASES(like);
ARVEN_TRANSLATION_CASES(nvl);
ARVEN_TRANSLATION_CASES(decode);
ARVEN_TRANSLATION_CASES(concatenation);
ARVEN_TRANSLATION_CASES(arithmetic);
ARVEN_TRANSLATION_CASES(text_functions);
ARVEN_TRANSLATION_CASES(to_char);
ARVEN_TRANSLATION_CASES(dates);
ARVEN_TRANSLATION_CASES(rownum);
ARVEN_TRANSLATION_CASES(select);
ARVEN_TRANSLATION_CASES(subqueries);
ARVEN_TRANSLATION_CASES(scalar_lateral);
ARVEN_TRANSLATION_CASES(outer_join);
ARVEN_TRANSLATION_CASES(set_operations);
ARVEN_TRANSLATION_CASES(binds);
ARVEN_TRANSLATION_CASES(session);
ARVEN_TRANSLATION_CASES(package_functions);
ARVEN_TRANSLATION_CASES(sequences);
ARVEN_TRANSLATION_CASES(dml);
ARVEN_TRANSLATION_CASES(ddl);
ARVEN_TRANSLATION_CASES(refused);

// EveryFileRuns fails for each .test file in the folder whose stem was never loaded through
// loadCaseFile. Its message asks for the missing ARVEN_CASE_FILE line.
TEST(TranslationCaseFolder, EveryFileRuns) { cases::expectEveryFileRuns(kCases); }

}  // namespace
