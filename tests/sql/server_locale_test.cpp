// A plant database on the server made with the plain "C" character locale
// still folds accented letters in UPPER and LOWER, one letter to one letter,
// as the embedded engine does: an operator's search for "ção" finds
// "INFECÇÃO" whatever locale the database administrator chose.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/pg/pg_driver.h"
#include "tests/support/pg_cluster.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

namespace arven {
namespace {

TEST(ServerLocale, UpperAndLowerFoldAccentedLettersOnACLocaleDatabase)
{
    if (!testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
    const QString name = QStringLiteral("c_locale_%1").arg(getpid());
    const QString admin = testing_pg::addressOf(QStringLiteral("postgres"));
    testing_pg::execOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    testing_pg::execOn(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
    const QString address = testing_pg::addressOf(name);
    {
        data::Connection c(pg::pgDriverFactory());
        c.params().set(QStringLiteral("Database"), address);
        c.open();
        data::Query q(&c);
        q.setSQL(QStringLiteral("SELECT UPPER('infecção ß'), LOWER('INFECÇÃO'), "
                                "CASE WHEN UPPER('abcesso leve, infecção') LIKE '%ÇÃO%' THEN 1 ELSE 0 END FROM DUAL"));
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("INFECÇÃO ß"));
        EXPECT_EQ(q.field(1).asString(), QStringLiteral("infecção"));
        EXPECT_EQ(q.field(2).asInteger(), 1);
    }
    testing_pg::dropDatabase(address);
}

}  // namespace
}  // namespace arven
