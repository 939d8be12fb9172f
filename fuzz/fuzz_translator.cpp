// libFuzzer target for the Oracle-to-SQLite translator and the format
// models: any input must end in a translation or an EDatabaseError, never a
// crash, a hang or undefined behaviour. The first byte picks the target:
// 0 translate for SQLite, 1 for PostgreSQL; 2 format numbers and dates; 3 parse dates and numbers;
// 4 translate and run a short query on an in-memory database (the ora_*
// functions with whatever arguments the input gives them).
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/sql/ora_format.h"
#include "platform/sql/translator.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

class FuzzCatalog : public arven::sql::Catalog {
public:
    FuzzCatalog()
    {
        def_.fn = [](arven::sql::Session&, const std::vector<QVariant>&) { return QVariant(); };
        def_.argCount = 0;
        oneArg_ = def_;
        oneArg_.argCount = 1;
    }
    bool isSchema(const QString& n) const override { return arven::sql::isKnownSchema(n) || n == QLatin1String("NOVO"); }
    const arven::sql::FunctionDef* function(const QString& n) const override
    {
        if (n == QLatin1String("ARVEN.PKG_ARVEN.GET_EMPRESA")) return &def_;
        if (n == QLatin1String("ARVEN.PERMISSAO_EMPRESA")) return &oneArg_;
        return nullptr;
    }

private:
    arven::sql::FunctionDef def_;
    arven::sql::FunctionDef oneArg_;
};

arven::data::Connection& database()
{
    static arven::data::Connection* c = [] {
        auto* conn = new arven::data::Connection(arven::sql::sqliteDriverFactory());
        conn->params().set(QStringLiteral("Database"), QStringLiteral(":memory:"));
        conn->open();
        conn->execSQL(QStringLiteral("CREATE TABLE ARVEN.T (A NUMBER(10), B VARCHAR2(20), C DATE, D NUMBER(10,2))"));
        conn->execSQL(QStringLiteral("INSERT INTO ARVEN.T VALUES (1, 'x', SYSDATE, 2.5)"));
        conn->execSQL(QStringLiteral("INSERT INTO ARVEN.T VALUES (NULL, NULL, NULL, NULL)"));
        conn->execSQL(QStringLiteral("CREATE SEQUENCE ARVEN.SQ"));
        return conn;
    }();
    return *c;
}

void runQuery(const QString& text)
{
    // short reads only: no recursion, few joins
    if (text.size() > 300 || text.contains(QLatin1String("WITH"), Qt::CaseInsensitive)
        || text.count(QLatin1String("T"), Qt::CaseInsensitive) > 12)
        return;
    const arven::sql::Translation tr = arven::sql::translate(text);
    if (tr.kind != arven::sql::StatementKind::Query) return;
    arven::data::Query q(&database());
    q.setSQL(text);
    q.open();
    for (int rows = 0; !q.eof() && rows < 100; ++rows) q.next();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 20000) return 0;
    static const FuzzCatalog catalog;
    const uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        switch (mode % 5) {
        case 0:
        case 1: {
            const arven::sql::Translation tr = arven::sql::translate(
                text, catalog, mode % 5 == 1 ? arven::sql::Target::Postgres : arven::sql::Target::Sqlite);
            (void)tr;
            break;
        }
        case 2: {
            // "value|format" through TO_CHAR's number and date models
            const int bar = text.indexOf(QLatin1Char('|'));
            const QString fmt = bar < 0 ? text : text.mid(bar + 1);
            bool ok = false;
            const double v = text.left(bar < 0 ? 0 : bar).toDouble(&ok);
            (void)arven::sql::ora::formatNumber(ok ? v : 1234.5, fmt, {});
            (void)arven::sql::ora::formatDate(QDateTime(QDate(2024, 12, 13), QTime(10, 30, 45)), fmt);
            (void)arven::sql::ora::numberText(ok ? v : 0.5);
            break;
        }
        case 3: {
            // "text|format" through TO_DATE and TO_NUMBER
            const int bar = text.indexOf(QLatin1Char('|'));
            const QString value = bar < 0 ? text : text.left(bar);
            const QString fmt = bar < 0 ? QString() : text.mid(bar + 1);
            (void)arven::sql::ora::parseDate(value, fmt, QDateTime(QDate(2024, 12, 13), QTime(10, 30)));
            double d = 0;
            (void)arven::sql::ora::parseNumber(value, fmt, arven::sql::ora::parseNumericChars(QStringLiteral(",.")), d);
            break;
        }
        case 4:
            runQuery(text);
            break;
        }
    } catch (const arven::EDatabaseError&) {
    }
    return 0;
}
