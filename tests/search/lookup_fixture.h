#pragma once
// A database with the suite's schema and a few disqualification reasons
// whose texts carry the characters operators type into searches, on the
// engine under test.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/server/schema.h"
#include "platform/server/suite_extensions.h"
#include "platform/ui/testing.h"
#include "tests/support/engine_database.h"
#include "tests/support/plant_copies.h"
#include "tests/ui/ui_test_support.h"

#include <memory>

namespace arven::testing {

inline const QStringList kReasonSql{
    QStringLiteral("SELECT SIGLA \"Sigla\", DESCRICAO \"Descrição\""),
    QStringLiteral("FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"),
};

class LookupDbTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        if (!database_.available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
        conn = std::make_unique<data::Connection>();
        database_.attach(*conn);
        conn->open();
        server::createSchema(*conn);
        const std::pair<const char*, const char*> reasons[] = {
            {"ABC", "ABCESSO"},         {"CON", "CONTUSAO"},       {"DAV", "D'AVILA"},
            {"FRA", "FRATURA -- OSSO"}, {"COM", "FIM */ COMENT"},  {"PCT", "100% LIMPO"},
            {"SUB", "A_B"},             {"SEM", "X;Y"},            {"NIP", "牛肉 ÇÃO"},
            {"GRO", "Groß"},
            {"abx", "abcesso leve, infecção"},  // lower case: found by "ção" only where Upper folds Ç and Ã
        };
        data::Params p;
        p.add(QStringLiteral("S"), data::FieldType::String);
        p.add(QStringLiteral("D"), data::FieldType::String);
        for (const auto& [sigla, descricao] : reasons) {
            p[0].setValue(QString::fromUtf8(sigla));
            p[1].setValue(QString::fromUtf8(descricao));
            conn->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO) "
                                         "VALUES (:S, :D, 1)"),
                          p);
        }
        conn->execSQL(QStringLiteral("CREATE TABLE CODIGO_TESTE (COD NUMBER(5), NOME VARCHAR2(30))"));
        conn->execSQL(QStringLiteral("INSERT INTO CODIGO_TESTE VALUES (12, 'DOZE')"));
        conn->execSQL(QStringLiteral("INSERT INTO CODIGO_TESTE VALUES (112, 'CENTO E DOZE')"));
        conn->execSQL(QStringLiteral("INSERT INTO CODIGO_TESTE VALUES (7, 'SETE')"));
    }

    // One more reason, whose description holds a line break (as a pasted
    // text may), for the searches that must find it as it is.
    void addTwoLineReason(const QString& description)
    {
        data::Params p;
        p.add(QStringLiteral("D"), data::FieldType::String);
        p[0].setValue(description);
        conn->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO) "
                                     "VALUES ('LIN', :D, 1)"),
                      p);
    }

    static QString text(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

    // The database before the connection, so that it outlives it.
    testing_backend::EngineDatabase database_{testing_backend::engineUnderTest()};
    std::unique_ptr<data::Connection> conn;
};

}  // namespace arven::testing
