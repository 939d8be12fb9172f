// Runs the translation cases of cases/*.test: each case's Oracle statements
// run through the SQLite driver on a fresh database (after cases/setup.sql)
// and the rows of its last statement, or its error, are compared with the
// expected ones. Format: cases/README.md.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/sql/sqlite_driver.h"
#include "tests/support/case_runner.h"

#include <gtest/gtest.h>

using namespace arven;

namespace {

const QString kCases = QStringLiteral(ARVEN_TEST_DATA_DIR "/cases");

std::shared_ptr<sql::Extensions> testExtensions()
{
    auto ext = std::make_shared<sql::Extensions>();
    ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_EMPRESA"),
                     {[](sql::Session& s, const std::vector<QVariant>&) {
                          const QVariant v = s.variable(QStringLiteral("EMPRESA"));
                          return v.isValid() ? v : QVariant(12.0);
                      },
                      0, false});
    ext->addFunction(QStringLiteral("ARVEN.PERMISSAO_EMPRESA"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          return QVariant(data::valueToInteger(a.at(0)) == 12 ? 1 : 0);
                      },
                      1, true});
    ext->addFunction(QStringLiteral("ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          return QVariant(QStringLiteral("FAZENDA %1").arg(data::valueToInteger(a.at(0))));
                      },
                      1, true});
    ext->addCommandHandler([](sql::Session& s, const QString& st) {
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
    for (const cases::CaseParam& cp : params) {
        data::Param* p = q.params().findParam(cp.name);
        if (!p) continue;
        const QVariant& v = cp.value;
        if (!v.isValid()) p->clear();
        else if (v.typeId() == QMetaType::QDateTime) p->setAsDateTime(v.toDateTime());
        else if (v.typeId() == QMetaType::QString) p->setAsString(v.toString());
        else if (v.typeId() == QMetaType::Double) p->setAsFloat(v.toDouble());
        else p->setAsInteger(v.toLongLong());
    }
}

// SYSDATE 2024-12-13 10:30:45, user ARVEN_USER, the folder's setup run.
class SqliteCaseDatabase : public cases::CaseDatabase {
public:
    SqliteCaseDatabase()
    {
        sql::SqliteOptions opt;
        opt.extensions = testExtensions();
        opt.clock = [] { return QDateTime(QDate(2024, 12, 13), QTime(10, 30, 45)); };
        conn_ = std::make_unique<data::Connection>(sql::sqliteDriverFactory(opt));
        conn_->params().set(QStringLiteral("Database"), QStringLiteral(":memory:"));
        conn_->params().set(QStringLiteral("User_Name"), QStringLiteral("arven_user"));
        conn_->open();
        trace_ = std::make_unique<data::TraceRecorder>(*conn_);
        static const QStringList setup = cases::folderSetup(kCases);
        for (const QString& s : setup) conn_->execSQL(s);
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
        trace_->clear();
        data::Query q(conn_.get());
        q.setSQL(sql);
        bindParams(q, params);
        cases::CaseResult r;
        if (!wantRows) {
            q.execSQL();
            return r;
        }
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            r.columns << q.field(i).fieldName();
            r.types << data::fieldTypeName(q.field(i).dataType());
        }
        for (; !q.eof(); q.next()) {
            std::vector<QVariant>& row = r.rows.emplace_back();
            for (int i = 0; i < q.fieldCount(); ++i) row.push_back(q.field(i).value());
        }
        return r;
    }

    QString lastSent() const override { return trace_->count() ? trace_->entries().back().translated : QString(); }

private:
    std::unique_ptr<data::Connection> conn_;
    std::unique_ptr<data::TraceRecorder> trace_;
};

class TranslationCase : public ::testing::TestWithParam<cases::Case> {};

TEST_P(TranslationCase, Runs)
{
    std::unique_ptr<SqliteCaseDatabase> db;
    try {
        db = std::make_unique<SqliteCaseDatabase>();
    } catch (const std::exception& e) {
        FAIL() << "the cases' database could not be made: " << e.what();
    }
    cases::runCase(GetParam(), *db);
}

ARVEN_CASE_FILE(TranslationCase, kCases, names);
ARVEN_CASE_FILE(TranslationCase, kCases, literals);
ARVEN_CASE_FILE(TranslationCase, kCases, like);
ARVEN_CASE_FILE(TranslationCase, kCases, nvl);
ARVEN_CASE_FILE(TranslationCase, kCases, decode);
ARVEN_CASE_FILE(TranslationCase, kCases, concatenation);
ARVEN_CASE_FILE(TranslationCase, kCases, arithmetic);
ARVEN_CASE_FILE(TranslationCase, kCases, text_functions);
ARVEN_CASE_FILE(TranslationCase, kCases, to_char);
ARVEN_CASE_FILE(TranslationCase, kCases, dates);
ARVEN_CASE_FILE(TranslationCase, kCases, rownum);
ARVEN_CASE_FILE(TranslationCase, kCases, select);
ARVEN_CASE_FILE(TranslationCase, kCases, subqueries);
ARVEN_CASE_FILE(TranslationCase, kCases, outer_join);
ARVEN_CASE_FILE(TranslationCase, kCases, set_operations);
ARVEN_CASE_FILE(TranslationCase, kCases, binds);
ARVEN_CASE_FILE(TranslationCase, kCases, session);
ARVEN_CASE_FILE(TranslationCase, kCases, package_functions);
ARVEN_CASE_FILE(TranslationCase, kCases, sequences);
ARVEN_CASE_FILE(TranslationCase, kCases, dml);
ARVEN_CASE_FILE(TranslationCase, kCases, ddl);
ARVEN_CASE_FILE(TranslationCase, kCases, refused);

TEST(TranslationCaseFolder, EveryFileRuns) { cases::expectEveryFileRuns(kCases); }

}  // namespace
