#pragma once
// A small database for window tests: a list table with a few rows and the
// server's session restrictions as functions whose values the test sets.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/sql/sqlite_driver.h"
#include "tests/ui/ui_test_support.h"

#include <memory>

namespace arven::testing {

struct Restrictions {
    QVariant noInsert, noUpdate, noDelete;  // null unless set
};

class WindowDbTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        auto ext = std::make_shared<sql::Extensions>();
        auto fn = [this](QVariant Restrictions::*member) {
            return sql::FunctionDef{[this, member](sql::Session&, const std::vector<QVariant>&) {
                                        return restrictions.*member;
                                    },
                                    0, false};
        };
        if (withRestrictions) {
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_INSERT"), fn(&Restrictions::noInsert));
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_UPDATE"), fn(&Restrictions::noUpdate));
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_DELETE"), fn(&Restrictions::noDelete));
        }
        sql::SqliteOptions options;
        options.extensions = ext;
        conn = std::make_unique<data::Connection>(sql::sqliteDriverFactory(options));
        conn->params().set(QStringLiteral("Database"), QStringLiteral(":memory:"));
        conn->open();
        conn->execSQL(QStringLiteral("CREATE TABLE LOTE (ID NUMBER(10) PRIMARY KEY, GRUPO NUMBER(5), "
                                     "NOME VARCHAR2(40), MARCA NUMBER(1), RACA NUMBER(5))"));
        conn->execSQL(QStringLiteral("CREATE TABLE RACA (ID_RACA NUMBER(5), DESCRICAO VARCHAR2(30))"));
        const char* rows[] = {
            "INSERT INTO LOTE VALUES (1, 10, 'Fazenda Boa Vista', 0, 2)",
            "INSERT INTO LOTE VALUES (2, 10, 'Sítio Alegre', 1, 1)",
            "INSERT INTO LOTE VALUES (3, 10, 'Agropecuária Campo Verde', 0, NULL)",
            "INSERT INTO LOTE VALUES (4, 20, 'Estância São João', 0, 1)",
            "INSERT INTO RACA VALUES (1, 'Nelore')",
            "INSERT INTO RACA VALUES (2, 'Angus')",
        };
        for (const char* r : rows)
            conn->execSQL(QString::fromUtf8(r));
    }

    bool withRestrictions = true;
    Restrictions restrictions;
    std::unique_ptr<data::Connection> conn;
};

}  // namespace arven::testing
