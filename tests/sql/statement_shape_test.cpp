// Stored statements read as tokens: which texts are one query, which are
// one temporary table's CREATE; comments and literals hide nothing.
#include "platform/sql/statement_shape.h"

#include <gtest/gtest.h>

using arven::sql::isTemporaryTableDdl;
using arven::sql::queryShape;
using V = arven::sql::QueryShape::Verdict;

// Each text goes through queryShape, and both its verdict and its detail must match. OneQuery,
// Empty and SeveralStatements expect an empty detail. NotAQuery and ChangesData expect the
// deciding word as the text spells it: "delete" stays lowercase and "FOR SHARE" keeps both words.
// Unreadable expects a message that carries a position.
TEST(StatementShape, OneQueryOrWhatElseTheTextIs)
{
    // One row per case. The detail is a C string, like the text, so the whole table can be written
    // as literals and converted per row.
    const struct {
        const char* text;
        V verdict;
        const char* detail;
    } cases[] = {
        {"SELECT NOME FROM ARVEN_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID", V::OneQuery, ""},
        {"with x as (select 1 a from dual) select a from x", V::OneQuery, ""},
        {"((SELECT 1 FROM DUAL) UNION (SELECT 2 FROM DUAL))", V::OneQuery, ""},
        {"SELECT 1 FROM DUAL;", V::OneQuery, ""},
        // A ';' or a keyword inside a literal, a quoted name or a comment is text.
        {"SELECT 'a;DELETE FROM T' X, \"INSERT;\" FROM DUAL -- ; DROP TABLE T\n", V::OneQuery, ""},
        {"SELECT /* ; UPDATE T SET A = 1 */ q'[;INTO]' FROM DUAL", V::OneQuery, ""},
        {"SELECT DATA_UPDATE, INSERTED FROM T", V::OneQuery, ""},
        {"  -- only a comment\n ", V::Empty, ""},
        {"BEGIN DELETE FROM T; END;", V::NotAQuery, "BEGIN"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", V::NotAQuery, "DECLARE"},
        {"delete from T", V::NotAQuery, "delete"},
        {"UPDATE T SET A = 1", V::NotAQuery, "UPDATE"},
        {"DROP TABLE ARVEN_PEC.REGISTRO_ABATE", V::NotAQuery, "DROP"},
        {"(INSERT INTO T VALUES (1))", V::NotAQuery, "INSERT"},
        {"CALL P()", V::NotAQuery, "CALL"},
        {"SELECT 1 FROM DUAL; DELETE FROM T", V::SeveralStatements, ""},
        {"SELECT 1 FROM DUAL;;", V::SeveralStatements, ""},
        {"WITH d AS (DELETE FROM T RETURNING *) SELECT * FROM d", V::ChangesData, "DELETE"},
        {"SELECT * INTO COPIA FROM T", V::ChangesData, "INTO"},
        {"SELECT * FROM T FOR UPDATE", V::ChangesData, "UPDATE"},
        {"SELECT * FROM T FOR SHARE", V::ChangesData, "FOR SHARE"},
        {"SELECT 'sem fim FROM DUAL", V::Unreadable, "ORA-01756: quoted string not properly terminated (at position 8)"},
    };
    // The case text is streamed into each failing expectation, so a failure names the row that
    // broke, not only this loop.
    for (const auto& c : cases) {
        // A trailing ';' on a query is still OneQuery, while a second ';' or anything after it
        // makes SeveralStatements.
        const auto shape = queryShape(QString::fromUtf8(c.text));
        EXPECT_EQ(shape.verdict, c.verdict) << c.text;
        EXPECT_EQ(shape.detail, QString::fromUtf8(c.detail)) << c.text;
    }
}

// isTemporaryTableDdl takes the whole stored text and the expected name. The accepted rows are a
// single CREATE TEMP, TEMPORARY or GLOBAL TEMPORARY TABLE of exactly that quoted name with a
// column list, optionally with IF NOT EXISTS and an ON COMMIT clause.
TEST(StatementShape, OneTemporaryTableOfTheNameOrNothing)
{
    // The name as one quoted identifier, with the dot inside. The comparison is case-sensitive,
    // since the lowercase spelling below is refused.
    const QString name = QStringLiteral("ARVEN.CLAUSULA_IN");
    // Unlike queryShape, these cases refuse even a single trailing ';' after the CREATE.
    const struct {
        const char* ddl;
        bool accepted;
    } cases[] = {
        // As the translator stores them for SQLite and for PostgreSQL.
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (\"CHAVE\" NUMBER(5) DEFAULT 0 NOT NULL, \"DATA\" DATE DEFAULT (ora_sysdate()))", true},
        {"CREATE TEMP TABLE IF NOT EXISTS \"ARVEN.CLAUSULA_IN\" (\"CHAVE\" numeric(5), \"CARACTER\" varchar(100)) "
         "ON COMMIT PRESERVE ROWS", true},
        {"create global temporary table \"ARVEN.CLAUSULA_IN\" (X NUMBER) on commit delete rows", true},
        {"CREATE TEMPORARY TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER, CHECK (X > 0))", true},
        // Another statement behind it, before it, or instead of it.
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER); DROP TABLE \"ARVEN_PEC.REGISTRO_ABATE\"", false},
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER);", false},
        {"DROP TABLE \"ARVEN_PEC.REGISTRO_ABATE\"", false},
        {"DELETE FROM \"ARVEN_PEC.REGISTRO_ABATE\"", false},
        // Not temporary, not this table, not a column list.
        {"CREATE TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER)", false},
        {"CREATE TEMP TABLE \"ARVEN.OUTRA\" (X NUMBER)", false},
        {"CREATE TEMP TABLE \"arven.clausula_in\" (X NUMBER)", false},
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" AS SELECT * FROM \"ARVEN_PEC.REGISTRO_ABATE\"", false},
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER) INHERITS (\"ARVEN_PEC.REGISTRO_ABATE\")", false},
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (X NUMBER", false},
        {"CREATE TEMP VIEW \"ARVEN.CLAUSULA_IN\" AS SELECT 1", false},
        {"CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (X VARCHAR2(5) DEFAULT ';)", false},
    };
    // Each case checks that the DDL is accepted or refused as listed. The DDL text is streamed on
    // failure to identify the row.
    for (const auto& c : cases) EXPECT_EQ(isTemporaryTableDdl(QString::fromUtf8(c.ddl), name), c.accepted) << c.ddl;
}
