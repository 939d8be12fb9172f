// Statements prepared on the PostgreSQL server: a statement the connection
// runs again is prepared there once and run by name; binds of a new type,
// a reconnect, a refusal inside a transaction, a table that gains columns,
// a temporary table dropped and made again, and a dropped statement must
// all behave as an unprepared run does. The server's own list of the session's prepared statements
// shows that they really are prepared (and freed, also when the session's or
// the connection's statement cache evicts their statement).
#include "platform/data/statement_cache.h"
#include "platform/pg/pg_driver.h"
#include "server_fixture.h"

using namespace arven;
using namespace arven::server::testing;

namespace {

const QString kTable = QStringLiteral("CREATE TABLE ARVEN.PREPARED_T (ID NUMBER(8) NOT NULL, VALOR NUMBER(10,2), NOME VARCHAR2(20), "
                                      "CONSTRAINT PK_PREPARED_T PRIMARY KEY (ID))");
const QString kInsert = QStringLiteral("INSERT INTO ARVEN.PREPARED_T (ID, VALOR, NOME) VALUES (:ID, :VALOR, :NOME)");
const QString kClausulaIn = QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ARVEN.CLAUSULA_IN (CHAVE NUMBER(8) NOT NULL, NUMERO NUMBER, "
                                           "DATA DATE, CARACTER VARCHAR2(4000)) ON COMMIT PRESERVE ROWS");

class PreparedStatements : public SuiteDatabase {
protected:
    Backend backend() const override { return Backend::Postgres; }
    void SetUp() override
    {
        create();
        if (IsSkipped()) return;
        // The schema changes these cases make are the plant owner's alone:
        // the session under test is the owner's (the driver and its
        // statements are the same as a login's).
        c_ = std::make_unique<data::Connection>(pg::pgDriverFactory());
        c_->params().set(QStringLiteral("Database"), path_);
        c_->open();
        c_->execSQL(kTable);
    }
    // The session's statements prepared by the driver, as the server lists
    // them (but for this question itself, prepared once asked twice).
    static qint64 preparedOnServer(data::Connection& c)
    {
        return data::valueToInteger(value(c, QStringLiteral("SELECT COUNT(*) FROM \"pg_prepared_statements\" WHERE \"name\" LIKE 'ora$p%' "
                                                            "AND \"statement\" NOT LIKE '%pg_prepared_statements%'")));
    }
    static data::Params row(const QVariant& id, const QVariant& valor, const QVariant& nome)
    {
        return bind({{"ID", id}, {"VALOR", valor}, {"NOME", nome}});
    }
    std::unique_ptr<data::Connection> c_;
};

TEST_F(PreparedStatements, OneStatementRunWithBindsOfChangingTypes)
{
    const qint64 before = preparedOnServer(*c_);
    // Prepared on the second run for an integer VALOR; then a decimal, a
    // null, numbers as text, an empty text (null), the integer again, and a
    // fifth set of types (a decimal key), past those a statement keeps.
    const std::vector<std::tuple<QVariant, QVariant, QVariant>> inserts = {
        {1, 10, QStringLiteral("UM")},
        {2, 20, QStringLiteral("DOIS")},
        {3, 2.5, QVariant()},
        {4, QVariant(), QString()},
        {QStringLiteral("5"), QStringLiteral("7.25"), QStringLiteral("CINCO")},
        {6, 3, QStringLiteral("SEIS")},
        {7, 1.5, QStringLiteral("SETE")},
        {8.0, 8, QStringLiteral("OITO")},
    };
    for (const auto& [id, valor, nome] : inserts) c_->execSQL(kInsert, row(id, valor, nome));
    EXPECT_EQ(preparedOnServer(*c_), before + 4);

    const QString read = QStringLiteral("SELECT VALOR, NOME FROM ARVEN.PREPARED_T WHERE ID = :ID");
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < inserts.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& [id, valor, nome] = inserts[i];
            // The key alternately as a number and as text.
            const int key = static_cast<int>(i) + 1;
            const auto r = rows(*c_, read, bind({{"ID", round == 0 ? QVariant(key) : QVariant(QString::number(key))}}));
            ASSERT_EQ(r.size(), 1u);
            if (valor.isValid()) EXPECT_DOUBLE_EQ(data::valueToFloat(r[0][0]), valor.toDouble());
            else EXPECT_TRUE(data::isNull(r[0][0]));
            if (nome.toString().isEmpty()) EXPECT_TRUE(data::isNull(r[0][1]));
            else EXPECT_EQ(r[0][1], nome);
        }
    }
    // A bind the server sees only where no type shows reads as text, prepared or not.
    const QString optional = QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T WHERE :NOME IS NULL OR NOME = :NOME");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(data::valueToInteger(value(*c_, optional, bind({{"NOME", QVariant()}}))), 8);
        EXPECT_EQ(data::valueToInteger(value(*c_, optional, bind({{"NOME", QStringLiteral("SETE")}}))), 1);
    }
}

TEST_F(PreparedStatements, AFailingPreparedStatementInATransactionUndoesOnlyItself)
{
    for (int id = 1; id <= 3; ++id) c_->execSQL(kInsert, row(id, id, QStringLiteral("N%1").arg(id)));
    ASSERT_EQ(preparedOnServer(*c_), 1);
    c_->startTransaction();
    c_->execSQL(kInsert, row(10, 1, QStringLiteral("DEZ")));
    try {
        c_->execSQL(kInsert, row(2, 1, QStringLiteral("DUPLICADO")));
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00001: unique constraint violated ("))) << e.message().toStdString();
    }
    try {
        c_->execSQL(kInsert, row(11, QStringLiteral("X"), QStringLiteral("ONZE")));
        ADD_FAILURE() << "a text was stored as a number";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01722: invalid number ("))) << e.message().toStdString();
    }
    c_->execSQL(kInsert, row(12, 2, QStringLiteral("DOZE")));
    // The statement prepared for a text VALOR by the refused run outlives the
    // rollback to its savepoint.
    c_->execSQL(kInsert, row(13, QStringLiteral("3.5"), QStringLiteral("TREZE")));
    // A bind the server cannot type, first met inside the transaction.
    EXPECT_EQ(data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T WHERE :N IS NULL"),
                                         bind({{"N", QVariant()}}))),
              6);
    c_->commit();
    EXPECT_EQ(preparedOnServer(*c_), 2);  // for a number and for a text VALOR
    const auto r = rows(*c_, QStringLiteral("SELECT ID, NOME FROM ARVEN.PREPARED_T ORDER BY ID"));
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(data::valueToInteger(r[1][0]), 2);
    EXPECT_EQ(r[1][1], QStringLiteral("N2"));
    EXPECT_EQ(data::valueToInteger(r[3][0]), 10);
    EXPECT_EQ(data::valueToInteger(r[4][0]), 12);
    EXPECT_EQ(data::valueToInteger(r[5][0]), 13);
}

TEST_F(PreparedStatements, AStatementOfAClosedSessionIsNotRunAndItsTextRunsAgainAfterReopening)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T WHERE ID >= :ID");
    for (int id = 1; id <= 3; ++id) c_->execSQL(kInsert, row(id, id, QString()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data::valueToInteger(value(*c_, count, bind({{"ID", 2}}))), 2);
    std::unique_ptr<data::DriverStatement> held = c_->driver()->prepare(count);
    held->execute(bind({{"ID", 1}}));
    held->execute(bind({{"ID", 1}}));
    c_->close();
    c_->open();
    EXPECT_THROW(held->execute(bind({{"ID", 1}})), EDatabaseError);
    held.reset();  // its session is gone: nothing to free
    // The new session has its own statements (whose names may repeat the old ones).
    for (int i = 0; i < 3; ++i) {
        c_->execSQL(kInsert, row(10 + i, 1, QString()));
        EXPECT_EQ(data::valueToInteger(value(*c_, count, bind({{"ID", 2}}))), 3 + i);
    }
    EXPECT_GT(preparedOnServer(*c_), 0);
}

TEST_F(PreparedStatements, ADroppedStatementIsFreedOnTheServer)
{
    const qint64 before = preparedOnServer(*c_);
    {
        std::unique_ptr<data::DriverStatement> st = c_->driver()->prepare(kInsert);
        for (int id = 1; id <= 3; ++id) st->execute(row(id, id, QString()));
        EXPECT_EQ(preparedOnServer(*c_), before + 1);
        st->execute(row(4, 2.5, QString()));  // another type: another server statement
        EXPECT_EQ(preparedOnServer(*c_), before + 2);
    }
    EXPECT_EQ(preparedOnServer(*c_), before);
    // Dropped inside a transaction: freed once it ends, and the transaction is unharmed.
    c_->startTransaction();
    {
        std::unique_ptr<data::DriverStatement> st = c_->driver()->prepare(kInsert);
        for (int id = 5; id <= 7; ++id) st->execute(row(id, id, QString()));
    }
    c_->execSQL(kInsert, row(8, 8, QString()));
    c_->commit();
    EXPECT_EQ(preparedOnServer(*c_), before);
    EXPECT_EQ(data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T"))), 8);
}

TEST_F(PreparedStatements, TheSessionKeepsTheMostRecentStatementsOfItsBlocksPrepared)
{
    const qint64 before = preparedOnServer(*c_);
    const auto capacity = static_cast<qint64>(data::StatementCache::kSessionCapacity);
    // More texts than the session keeps, each run twice by a block (prepared on its second run).
    auto block = [](qint64 i) { return QStringLiteral("BEGIN UPDATE ARVEN.PREPARED_T SET NOME = NOME WHERE ID = %1; END;").arg(i); };
    for (qint64 i = 0; i < capacity + 40; ++i)
        for (int run = 0; run < 2; ++run) c_->execSQL(block(i));
    EXPECT_EQ(preparedOnServer(*c_), before + capacity);
    // The evicted are the oldest: the newest text stays prepared, the first is freed.
    auto preparedWith = [&](qint64 i) {
        return data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM \"pg_prepared_statements\" WHERE \"name\" LIKE 'ora$p%' "
                                                             "AND \"statement\" LIKE :TEXT"),
                                          bind({{"TEXT", QStringLiteral("%\"ID\" = %1)").arg(i)}})));
    };
    EXPECT_EQ(preparedWith(capacity + 39), 1);
    EXPECT_EQ(preparedWith(0), 0);
}

TEST_F(PreparedStatements, TheStatementsTheConnectionEvictsAreFreedOnTheServer)
{
    const qint64 before = preparedOnServer(*c_);
    const auto capacity = static_cast<qint64>(data::StatementCache::kConnectionCapacity);
    // More texts than the connection keeps, each run twice (prepared on its second run).
    for (qint64 i = 0; i < capacity + 40; ++i) {
        const QString text = QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T WHERE ID <> %1").arg(i);
        for (int run = 0; run < 2; ++run) ASSERT_EQ(data::valueToInteger(value(*c_, text)), 0);
    }
    EXPECT_EQ(preparedOnServer(*c_), before + capacity);
    // The most recent texts are the ones kept: run again, they prepare nothing new.
    const QString last = QStringLiteral("SELECT COUNT(*) FROM ARVEN.PREPARED_T WHERE ID <> %1").arg(capacity + 39);
    const qint64 prepared = c_->preparedCount();
    value(*c_, last);
    EXPECT_EQ(c_->preparedCount(), prepared);
}

TEST_F(PreparedStatements, AQueryPreparedBeforeItsTableGainedAColumnReadsTheNewColumns)
{
    c_->execSQL(kInsert, row(1, 5, QStringLiteral("UM")));
    const QString all = QStringLiteral("SELECT * FROM ARVEN.PREPARED_T WHERE ID = :ID");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rows(*c_, all, bind({{"ID", 1}})).front().size(), 3u);
    // Outside a transaction, then inside one (where the refused run is undone
    // by its savepoint before the query runs again).
    c_->execSQL(QStringLiteral("ALTER TABLE ARVEN.PREPARED_T ADD (EXTRA NUMBER(4))"));
    c_->execSQL(QStringLiteral("UPDATE ARVEN.PREPARED_T SET EXTRA = 42"));
    auto r = rows(*c_, all, bind({{"ID", 1}}));
    ASSERT_EQ(r.front().size(), 4u);
    EXPECT_EQ(data::valueToInteger(r.front()[3]), 42);
    c_->startTransaction();
    c_->execSQL(QStringLiteral("ALTER TABLE ARVEN.PREPARED_T ADD (MAIS VARCHAR2(5))"));
    c_->execSQL(QStringLiteral("UPDATE ARVEN.PREPARED_T SET MAIS = 'M'"));
    r = rows(*c_, all, bind({{"ID", 1}}));
    ASSERT_EQ(r.front().size(), 5u);
    EXPECT_EQ(r.front()[4], QStringLiteral("M"));
    c_->commit();
}

TEST_F(PreparedStatements, ClausulaInStatementsFollowTheSessionsOwnTable)
{
    const QString insert = QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)");
    const QString list = QStringLiteral("SELECT COUNT(*), SUM(NUMERO) FROM ARVEN.CLAUSULA_IN WHERE CHAVE = :CHAVE");
    auto listed = [&](data::Connection& c) {
        const auto r = rows(c, list, bind({{"CHAVE", 1}}));
        return std::make_pair(data::valueToInteger(r[0][0]), data::isNull(r[0][1]) ? 0 : data::valueToInteger(r[0][1]));
    };
    auto other = open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
    for (int n = 1; n <= 3; ++n) {
        c_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", n}}));
        other->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 10 * n}}));
        EXPECT_EQ(listed(*c_), std::make_pair(qint64(n), qint64(n * (n + 1) / 2)));
        EXPECT_EQ(listed(*other), std::make_pair(qint64(n), qint64(10 * n * (n + 1) / 2)));
    }
    // The session's table dropped and made again under the cached statements.
    c_->execSQL(QStringLiteral("DROP TABLE ARVEN.CLAUSULA_IN"));
    c_->execSQL(kClausulaIn);
    EXPECT_EQ(listed(*c_), std::make_pair(qint64(0), qint64(0)));
    c_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 5}}));
    EXPECT_EQ(listed(*c_), std::make_pair(qint64(1), qint64(5)));
    EXPECT_EQ(listed(*other), std::make_pair(qint64(3), qint64(60)));
    // A new session starts with an empty list of its own.
    c_->close();
    c_->open();
    EXPECT_EQ(listed(*c_), std::make_pair(qint64(0), qint64(0)));
    for (int n = 1; n <= 3; ++n) c_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 7}}));
    EXPECT_EQ(listed(*c_), std::make_pair(qint64(3), qint64(21)));
}

}  // namespace
