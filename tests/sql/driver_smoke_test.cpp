/*
 * Runs one round trip through the SQLite driver using Oracle-style SQL. It covers schema-qualified
 * CREATE TABLE and CREATE SEQUENCE, an insert taking NEXTVAL and bound parameters, a lower-case
 * query with SYSDATE, and a ROWNUM = 0 subselect that returns no rows but still exposes its
 * columns.
 */
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/sql/sqlite_driver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace arven;

TEST(SqliteDriverSmoke, CreateInsertSelect)
{
    QTemporaryDir dir;
    data::Connection c(sql::sqliteDriverFactory());
    c.params().set("Database", dir.filePath("t.db"));
    c.open();
    c.execSQL("CREATE TABLE ARVEN_PEC.T (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(60), V NUMBER(10,2), D DATE)");
    c.execSQL("CREATE SEQUENCE ARVEN_PEC.SQ_T START WITH 5");
    data::Params p;
    p.add("NOME", data::FieldType::String, "D'AVILA");
    p.add("D", data::FieldType::DateTime, QDateTime(QDate(2024, 12, 13), QTime(10, 0)));
    // The sequence starts at 5, so the row gets ID 5, and execSQL reports one affected row.
    EXPECT_EQ(c.execSQL("INSERT INTO ARVEN_PEC.T (ID, NOME, V, D) VALUES (ARVEN_PEC.SQ_T.NEXTVAL, :NOME, 2.5, :D)", p), 1);
    data::Query q(&c);
    q.setSQL("select t.id, nome, v, d, sysdate agora from arven_pec.t t where t.nome = :nome");
    q.paramByName("nome").setAsString("D'AVILA");
    q.open();
    ASSERT_FALSE(q.eof());
    // Field names come back upper-case even though the query was written in lower case.
    EXPECT_EQ(q.field(0).fieldName(), "ID");
    // NUMBER(10) reads as Largeint, while NUMBER(10,2) reads as Float.
    EXPECT_EQ(q.field(0).dataType(), data::FieldType::Largeint);
    EXPECT_EQ(q.field(0).asInteger(), 5);
    EXPECT_EQ(q.field(1).asString(), "D'AVILA");
    EXPECT_EQ(q.field(2).dataType(), data::FieldType::Float);
    EXPECT_EQ(q.field(3).asDateTime(), QDateTime(QDate(2024, 12, 13), QTime(10, 0)));
    EXPECT_EQ(q.field(4).fieldName(), "AGORA");
    q.close();
    q.setSQL("SELECT * FROM (SELECT ID, NOME FROM ARVEN_PEC.T) WHERE ROWNUM = 0");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldCount(), 2);
}
