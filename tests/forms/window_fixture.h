#pragma once
// A small database for window tests, on the engine under test: a list table
// with a few rows and the server's session restrictions as functions whose
// values the test sets. The values live in a one-row table that both
// engines' functions read (C++ extensions on SQLite, server functions on
// PostgreSQL), so a test sets them the same way on either.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "tests/support/engine_database.h"
#include "tests/support/plant_copies.h"
#include "tests/ui/ui_test_support.h"

#include <memory>

namespace arven::testing {

class WindowDbTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<testing_backend::EngineDatabase>(
            testing_backend::engineUnderTest(), withRestrictions ? restrictionServerFunctions() : QString());
        if (!database_->available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
        auto ext = std::make_shared<sql::Extensions>();
        if (withRestrictions) {
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_INSERT"), restriction("NO_INSERT"));
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_UPDATE"), restriction("NO_UPDATE"));
            ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_DELETE"), restriction("NO_DELETE"));
        }
        conn = std::make_unique<data::Connection>();
        database_->attach(*conn, ext);
        conn->open();
        conn->execSQL(QStringLiteral("CREATE TABLE LOTE (ID NUMBER(10) PRIMARY KEY, GRUPO NUMBER(5), "
                                     "NOME VARCHAR2(40), MARCA NUMBER(1), RACA NUMBER(5))"));
        conn->execSQL(QStringLiteral("CREATE TABLE RACA (ID_RACA NUMBER(5), DESCRICAO VARCHAR2(30))"));
        conn->execSQL(QStringLiteral("CREATE TABLE RESTRICAO_SESSAO (NO_INSERT NUMBER, NO_UPDATE NUMBER, NO_DELETE NUMBER)"));
        const char* rows[] = {
            "INSERT INTO LOTE VALUES (1, 10, 'Fazenda Boa Vista', 0, 2)",
            "INSERT INTO LOTE VALUES (2, 10, 'Sítio Alegre', 1, 1)",
            "INSERT INTO LOTE VALUES (3, 10, 'Agropecuária Campo Verde', 0, NULL)",
            "INSERT INTO LOTE VALUES (4, 20, 'Estância São João', 0, 1)",
            "INSERT INTO RACA VALUES (1, 'Nelore')",
            "INSERT INTO RACA VALUES (2, 'Angus')",
            "INSERT INTO RESTRICAO_SESSAO VALUES (NULL, NULL, NULL)",
        };
        for (const char* r : rows)
            conn->execSQL(QString::fromUtf8(r));
    }

    // The session's restrictions the server reports from now on (null: none).
    void setRestrictions(const QVariant& noInsert, const QVariant& noUpdate, const QVariant& noDelete)
    {
        data::Params p;
        p.add(QStringLiteral("I"), data::FieldType::Float).setValue(noInsert);
        p.add(QStringLiteral("U"), data::FieldType::Float).setValue(noUpdate);
        p.add(QStringLiteral("D"), data::FieldType::Float).setValue(noDelete);
        conn->execSQL(QStringLiteral("UPDATE RESTRICAO_SESSAO SET NO_INSERT = :I, NO_UPDATE = :U, NO_DELETE = :D"), p);
    }

    // Set before WindowDbTest::SetUp: false leaves the restriction functions
    // out, so the windows' restriction query fails.
    bool withRestrictions = true;
    // The database before the connection, so that it outlives it.
    std::unique_ptr<testing_backend::EngineDatabase> database_;
    std::unique_ptr<data::Connection> conn;

private:
    static sql::FunctionDef restriction(const char* column)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM RESTRICAO_SESSAO").arg(QLatin1String(column));
        return {[sql](sql::Session& s, const std::vector<QVariant>&) {
                    const sql::ResultSet r = s.query(sql);
                    return r.rows.empty() ? QVariant() : r.rows.front().front();
                },
                0, false};
    }
    static QString restrictionServerFunctions()
    {
        QString text = QStringLiteral("SET check_function_bodies = off;\n");
        for (const char* column : {"NO_INSERT", "NO_UPDATE", "NO_DELETE"})
            text += QStringLiteral("CREATE FUNCTION \"X$ARVEN.PKG_ARVEN.GET_%1\"() RETURNS numeric LANGUAGE sql STABLE AS "
                                   "$f$ SELECT \"%1\" FROM \"RESTRICAO_SESSAO\" $f$;\n")
                        .arg(QLatin1String(column));
        return text;
    }
};

}  // namespace arven::testing
