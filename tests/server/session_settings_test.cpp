// ALTER SESSION SET changes the session's language settings and nothing
// else, on either engine: who the session is (its user, its company, its
// role) is not a setting a client gives itself, and a statement that names
// anything else is refused whole.
#include "server_fixture.h"

#include "platform/server/rights_messages.h"

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

class SessionSettingsTest : public SuiteDatabaseOnEngine {
protected:
    void SetUp() override { create(); }

    static QString attempt(data::Connection& c, const QString& statement)
    {
        try {
            c.execSQL(statement);
            return {};
        } catch (const EDatabaseError& e) {
            return e.message();
        }
    }
};

TEST_P(SessionSettingsTest, OnlyTheLanguageSettingsAreAcceptedAndARefusalChangesNothing)
{
    auto c = open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
    c->execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(1); END;"));
    c->execSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    const QString refused = QString::fromUtf8(rights::kInvalidSessionOption);
    for (const char* statement : {"ALTER SESSION SET USER = 'SUPERVISOR'", "ALTER SESSION SET EMPRESA = 2",
                                  "ALTER SESSION SET ROLE = 'ARVEN_USER'", "ALTER SESSION SET CLOCK = '2030-01-01'",
                                  "ALTER SESSION SET CURRENT_SCHEMA = ARVEN",
                                  // One bad name refuses the whole statement: the date format stays.
                                  "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY' EMPRESA = 2"})
        EXPECT_EQ(attempt(*c, QString::fromLatin1(statement)), refused) << statement;
    EXPECT_EQ(value(*c, QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("OPERADOR"));
    EXPECT_EQ(data::valueToInteger(value(*c, QStringLiteral("SELECT ARVEN.PKG_ARVEN.GET_EMPRESA FROM DUAL"))), 1);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT TO_CHAR(TO_DATE('13/12/2024')) FROM DUAL")).toString(), QStringLiteral("13/12/2024"));
    EXPECT_EQ(attempt(*c, QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.' NLS_DATE_LANGUAGE = 'ENGLISH' "
                                         "NLS_LANGUAGE = 'AMERICAN' NLS_TERRITORY = 'BRAZIL' NLS_SORT = BINARY NLS_COMP = BINARY")),
              QString());
}

ARVEN_ON_BOTH_ENGINES(SessionSettingsTest);

}  // namespace
