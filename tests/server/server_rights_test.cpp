// The rights a PostgreSQL plant enforces for any client: each demo login
// connects on its own with its own password, as a script or psql would,
// and tries what it may not do. Every attempt is refused by the server (or
// reads no rows); what the login may do still works.
#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/demo_plant.h"
#include "platform/server/rights_messages.h"
#include "platform/server/schema.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/plant_copies.h"
#include "tests/support/test_logins.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>

namespace arven::server {
namespace {

using testing_backend::Backend;
using testing_backend::kTestLogins;
using testing_backend::testPassword;

// The demo plant with its rights, as a plant's creator leaves it. ESTAGIARIO
// keeps the demo's lack of an employee row (no flag at all) and NO_DELETE.
void makeRightsPlant(const QString& address)
{
    // The options fix the demo's day and ask for the minimal hash cost. The rights script then
    // runs on the same address, so it applies to the demo database just created.
    DemoOptions options;
    options.today = QDate(2026, 3, 10);
    options.hashCost = HashCost::Minimal;
    createDemoDatabase(address, options);
    testing_pg::execOn(address, postgresRightsScript());
}

// The test logins as roles of the cluster, with their passwords as SCRAM
// verifiers; a read-only login (all three NO_*) reads only.
void makeLoginRoles(PGconn* admin)
{
    // Each test login becomes a cluster role. Roles belong to the whole cluster rather than to one
    // database, so a role can already exist from an earlier plant; the statement below is written
    // to tolerate that.
    for (const auto& login : kTestLogins) {
        // libpq computes the SCRAM verifier on the client side, so only the verifier goes into the
        // SQL text and the clear password is never sent.
        char* verifier = PQencryptPasswordConn(admin, login.password, login.username, "scram-sha-256");
        // A fatal assertion here returns from this helper only; the caller keeps running.
        ASSERT_NE(verifier, nullptr) << PQerrorMessage(admin);
        // CONSULTA joins the read-only group arven_read, and every other login joins arven_user.
        const QString group = QLatin1String(login.username) == QLatin1String("CONSULTA") ? QStringLiteral("arven_read")
                                                                                         : QStringLiteral("arven_user");
        // The DO block swallows duplicate_object and unique_violation, so an existing role is not
        // an error. ALTER ROLE still runs in either case, so a role that already exists gets LOGIN
        // and the current verifier as well.
        const QString sql = QStringLiteral(
            "DO $$ BEGIN CREATE ROLE \"%1\" LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;"
            "ALTER ROLE \"%1\" LOGIN PASSWORD '%2'; GRANT %3 TO \"%1\";")
                                .arg(QLatin1String(login.username), QString::fromLatin1(verifier), group);
        // QString::fromLatin1 has already copied the verifier into sql, so libpq's buffer can be
        // freed before the statement runs.
        PQfreemem(verifier);
        // PQexec runs all three statements and returns only the last result. If an earlier
        // statement fails, execution stops there and that error is what comes back.
        PGresult* r = PQexec(admin, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The message is copied before PQclear, because PQclear frees the storage the message
        // points into.
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        ASSERT_TRUE(ok) << error;
    }
}

// A fatal result sets refused, state and message; any other result fills value only.
struct Outcome {
    bool refused = false;
    QString state;    // SQLSTATE of a refusal
    QString message;  // the server's message of a refusal
    QString value;    // the first value of the last result, when it worked
};

// Owns one libpq connection and finishes it when destroyed. That also covers a connection that
// failed, which still has to be released with PQfinish.
struct Connection {
    PGconn* c = nullptr;
    ~Connection() { if (c) PQfinish(c); }
};

// The address goes in as dbname. An entry whose value is null is ignored, so for the owner (null
// user and password) the credentials carried in the address stay in force, while a login's
// explicit user and password override them.
std::unique_ptr<Connection> connectAs(const QString& address, const char* user, const char* password)
{
    const QByteArray db = address.toUtf8();
    const char* keys[] = {"dbname", "user", "password", nullptr};
    const char* values[] = {db.constData(), user, password, nullptr};
    auto out = std::make_unique<Connection>();
    // The third argument enables expand_dbname, so an address written as a URI or connection
    // string is parsed into its parts instead of being used as a plain database name.
    out->c = PQconnectdbParams(keys, values, 1);
    // Throwing destroys out, and its destructor still finishes the failed connection.
    if (PQstatus(out->c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(out->c));
    // The notice processor discards server notices, so NOTICE output from DO blocks or triggers
    // stays out of the test log.
    PQsetNoticeProcessor(out->c, [](void*, const char*) {}, nullptr);
    return out;
}

// Runs `sql` (one or more statements) in a transaction that is rolled back,
// so that no attempt changes what the next one finds.
Outcome attempt(PGconn* c, const QString& sql)
{
    // The BEGIN result is not checked. A failed statement leaves the transaction aborted, and the
    // ROLLBACK at the end both clears that state and undoes any change. This includes
    // set_config(..., false), because session settings made inside a rolled-back transaction
    // revert.
    PQclear(PQexec(c, "BEGIN"));
    // With several statements in one string, a failure stops the rest and its error is the result
    // returned. For example, set_config followed by a refused DELETE reads as refused.
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    Outcome o;
    if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
        o.refused = true;
        // The SQLSTATE is kept so a refusal by the server can be told apart by its code (the table
        // test requires 42501), not only by its wording.
        o.state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        o.message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    } else if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
        o.value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    } else {
        // Otherwise the value is the row count from the command tag. For example, an UPDATE of one
        // row gives "1", and a command such as SET gives an empty string.
        o.value = QString::fromLatin1(PQcmdTuples(r));
    }
    PQclear(r);
    PQclear(PQexec(c, "ROLLBACK"));
    return o;
}

// Runs `sql` as it is (the owner's changes, committed at once).
bool run(PGconn* c, const QString& sql)
{
    // There is no surrounding transaction, so the change is committed as soon as the statement
    // ends. That is what lets the login's separate connection see it.
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    // TUPLES_OK is accepted too, so a script whose last statement returns rows still counts as
    // done.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The failure is recorded without stopping the test; the false return lets the caller decide
    // with ASSERT.
    if (!ok) ADD_FAILURE() << PQresultErrorMessage(r);
    PQclear(r);
    return ok;
}

// All state is static and shared by the suite: one plant copy, the owner's connection, and one
// cached connection per login. When PostgreSQL is unavailable, the suite setup does nothing and
// SetUp skips each test before the owner check.
class ServerRights : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Returning here leaves plant_ and owner_ null; TearDownTestSuite and SetUp both allow for
        // that.
        if (!testing_pg::available()) return;
        plant_ = new testing_backend::PlantCopies(QStringLiteral("rights demo plant"), makeRightsPlant, Backend::Postgres);
        // The copy lives under the suite's temporary directory, and the address returned is what
        // every connection in the suite uses.
        address_ = plant_->copy(dir_.path());
        // release() hands the connection to the raw static owner_, which TearDownTestSuite
        // deletes.
        owner_ = connectAs(address_, nullptr, nullptr).release();
        // The roles are made through the owner's connection, after the plant exists.
        makeLoginRoles(owner_->c);
    }

    // Every connection, the owner's and each login's, is finished before the plant copy is
    // dropped.
    static void TearDownTestSuite()
    {
        delete owner_;
        owner_ = nullptr;
        for (auto& l : logins_) delete l.second;
        logins_.clear();
        if (plant_) plant_->drop();
        delete plant_;
        plant_ = nullptr;
    }

    void SetUp() override
    {
        if (!testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
        ASSERT_NE(owner_, nullptr);
    }

    // Connections open lazily, once per login, and are reused by later attempts and tests.
    // operator[] inserts a null entry first, and the reference lets the new connection be stored
    // in that same entry.
    static PGconn* as(const QString& login)
    {
        Connection*& c = logins_[login];
        if (!c) c = connectAs(address_, login.toLatin1().constData(), testPassword(login).toLatin1().constData()).release();
        return c->c;
    }

    // A value read by the plant's owner (the fixture's view of the data).
    static QString ownerValue(const QString& sql) { return attempt(owner_->c, sql).value; }

    // Static inline members give one instance for the whole suite, alive from suite setup to
    // teardown.
    static inline QTemporaryDir dir_;
    static inline testing_backend::PlantCopies* plant_ = nullptr;
    static inline QString address_;
    static inline Connection* owner_ = nullptr;
    static inline std::map<QString, Connection*> logins_;
};

// Each template takes a company code through arg(). Lots are counted by the company of their
// purchase order, and anomalies and occurrences by the company of their record.
const QString kRecordsOf = QStringLiteral("SELECT count(*) FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" WHERE \"CODIGO_EMPRESA\" = %1");
const QString kLotsOf = QStringLiteral(
    "SELECT count(*) FROM \"ARVEN_PEC\".\"LOTE_ABATE\" l JOIN \"ARVEN_PEC\".\"ORDEM_COMPRA_GADO\" o "
    "ON o.\"ID_ORDEM_COMPRA_GADO\" = l.\"ID_ORDEM_COMPRA_GADO\" WHERE o.\"CODIGO_EMPRESA\" = %1");
const QString kAnomaliesOf = QStringLiteral(
    "SELECT count(*) FROM \"ARVEN_PEC\".\"HISTORICO_ANOMALIA\" h JOIN \"ARVEN_PEC\".\"REGISTRO_ABATE\" r "
    "ON r.\"ID_REGISTRO_ABATE\" = h.\"ID_REGISTRO_ABATE\" WHERE r.\"CODIGO_EMPRESA\" = %1");
const QString kOccurrencesOf = QStringLiteral(
    "SELECT count(*) FROM \"ARVEN_PEC\".\"REGISTRO_ABATE_OCORRENCIA\" h JOIN \"ARVEN_PEC\".\"REGISTRO_ABATE\" r "
    "ON r.\"ID_REGISTRO_ABATE\" = h.\"ID_REGISTRO_ABATE\" WHERE r.\"CODIGO_EMPRESA\" = %1");

// Reads of a company the login may not work for find nothing, though the
// rows are there; the companies it may work for read as before.
TEST_F(ServerRights, ReadsOnlyThePermittedCompanies)
{
    // For each count, the owner must first see rows of company 2, so a zero from a login proves
    // hiding and not an empty table. CONSULTA and ESTAGIARIO then read 0 for company 2 and the
    // owner's number for company 1, while OPERADOR reads all of company 2.
    for (const QString& sql : {kRecordsOf, kLotsOf, kAnomaliesOf}) {
        SCOPED_TRACE(sql.toStdString());
        ASSERT_NE(ownerValue(sql.arg(2)), QStringLiteral("0"));
        for (const char* login : {"CONSULTA", "ESTAGIARIO"}) {
            EXPECT_EQ(attempt(as(QLatin1String(login)), sql.arg(2)).value, QStringLiteral("0")) << login;
            EXPECT_EQ(attempt(as(QLatin1String(login)), sql.arg(1)).value, ownerValue(sql.arg(1))) << login;
        }
        EXPECT_EQ(attempt(as(QStringLiteral("OPERADOR")), sql.arg(2)).value, ownerValue(sql.arg(2)));
    }
    // Occurrences are checked only for company 1, as a read CONSULTA may make.
    ASSERT_NE(ownerValue(kOccurrencesOf.arg(1)), QStringLiteral("0"));
    EXPECT_EQ(attempt(as(QStringLiteral("CONSULTA")), kOccurrencesOf.arg(1)).value, ownerValue(kOccurrencesOf.arg(1)));
}

// A null refusal means the attempt must work. A null value (the default) skips the value check,
// while "0" or "1" must match exactly.
struct Attempt {
    const char* login;
    const char* what;
    QString sql;
    QString refusal;  // the message's start when refused (SQLSTATE 42501); empty: it works
    QString value = {};  // what a working attempt answers (first value, or rows touched)
};

// arg() fills the lowest-numbered % marker of the message with the company. For example,
// companyRefusal(3) gives the company message naming 3.
QString companyRefusal(int company) { return QString::fromUtf8(rights::kCompanyNotPermitted).arg(company); }

// One record and lot of each company, found by the owner.
struct Fixture {
    QString record1, record2, lot1, lot2, layout;
    QString unweighed2;  // a record of company 2 without a weighing (it may be deleted)
};

// The reader is passed in, so ids come from whatever view the caller chooses, here the owner's.
// The lot lookups append record1 and record2, so those two must be read first.
Fixture fixtureRows(const std::function<QString(const QString&)>& value)
{
    Fixture f;
    f.record1 = value(QStringLiteral("SELECT min(\"ID_REGISTRO_ABATE\") FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" WHERE \"CODIGO_EMPRESA\" = 1"));
    f.record2 = value(QStringLiteral("SELECT min(\"ID_REGISTRO_ABATE\") FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" WHERE \"CODIGO_EMPRESA\" = 2"));
    f.lot1 = value(QStringLiteral("SELECT \"ID_LOTE_ABATE\" FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" WHERE \"ID_REGISTRO_ABATE\" = ") + f.record1);
    f.lot2 = value(QStringLiteral("SELECT \"ID_LOTE_ABATE\" FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" WHERE \"ID_REGISTRO_ABATE\" = ") + f.record2);
    // This picks the smallest company-2 record with no weighing row, which is the record the
    // delete case targets.
    f.unweighed2 = value(QStringLiteral(
        "SELECT min(r.\"ID_REGISTRO_ABATE\") FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\" r WHERE r.\"CODIGO_EMPRESA\" = 2 "
        "AND NOT EXISTS (SELECT 1 FROM \"ARVEN_PEC\".\"CARCACA_PESAGEM\" p WHERE p.\"ID_REGISTRO_ABATE\" = r.\"ID_REGISTRO_ABATE\")"));
    f.layout = value(QStringLiteral("SELECT min(\"ID_LAYOUT_EXP\") FROM \"ARVEN_VEN\".\"LAYOUT_EXP\""));
    return f;
}

// The table of attempts through a direct connection with each login's own
// password. Restrictions a demo login lacks are given to it by the owner
// for the attempt (`grant`) and taken back after it.
TEST_F(ServerRights, AttemptsThroughADirectConnection)
{
    // The owner's view sees every company, so both records and the unweighed record can be found.
    const Fixture f = fixtureRows(ownerValue);
    // Empty ids would produce statements that fail for the wrong reason, so the cases do not run
    // without them.
    ASSERT_FALSE(f.record1.isEmpty());
    ASSERT_FALSE(f.record2.isEmpty());
    ASSERT_FALSE(f.unweighed2.isEmpty());
    const QString rec = QStringLiteral("\"ARVEN_PEC\".\"REGISTRO_ABATE\"");
    // arg(rec) fills only %1, because arg takes the lowest marker left. %2 and %3 survive for the
    // later arg(lot, company), which fills them in that order.
    const QString insertRecord = QStringLiteral(
        "INSERT INTO %1 (\"ID_REGISTRO_ABATE\", \"ID_LOTE_ABATE\", \"CODIGO_EMPRESA\", \"DATA_ABATE\", \"SEQUENCIA_ABATE\") "
        "VALUES (9999001, %2, %3, TIMESTAMP '2026-03-10 00:00:00', 99999)").arg(rec);
    const QString updateBrinco = QStringLiteral("UPDATE %1 SET \"NUMERO_BRINCO\" = 'X1' WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec);
    // The mark flips between 0 and 1, with null counting as 0 (null becomes 1 and 1 becomes 0), so
    // the update always writes a changed value.
    const QString printMark = QStringLiteral("UPDATE %1 SET \"IMPRIMIU\" = 1 - coalesce(\"IMPRIMIU\", 0) WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec);
    const QString secondCopy = QStringLiteral(
        "UPDATE %1 SET \"SEGUNDA_VIA\" = 1, \"USUARIO_SEGUNDA_VIA\" = 'X', \"DATA_IMP_SEGUNDA_VIA\" = now() WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec);
    // What a move writes: the record's new place and its history row.
    const QString move = QStringLiteral(
        "UPDATE %1 SET \"SEQUENCIA_ABATE\" = -\"SEQUENCIA_ABATE\" WHERE \"ID_REGISTRO_ABATE\" = %2;"
        "INSERT INTO \"ARVEN_PEC\".\"HISTORICO_SEQ_REGISTRO_ABATE\" (\"ID_HISTORICO_SEQ_REGISTRO\", \"ID_REGISTRO_ABATE\", "
        "\"SEQUENCIA_ABATE_ATUAL\", \"SEQUENCIA_ABATE_ANTERIOR\", \"REORGANIZAR_SEQUENCIA\", \"DATA_ALTERACAO\") "
        "VALUES (9999001, %2, 1, 2, %3, now()); SELECT 'moved'").arg(rec);
    const QString history = QStringLiteral(
        "INSERT INTO \"ARVEN_PEC\".\"HISTORICO_SEQ_REGISTRO_ABATE\" (\"ID_HISTORICO_SEQ_REGISTRO\", \"ID_REGISTRO_ABATE\", "
        "\"SEQUENCIA_ABATE_ATUAL\", \"SEQUENCIA_ABATE_ANTERIOR\", \"REORGANIZAR_SEQUENCIA\", \"DATA_ALTERACAO\") "
        "VALUES (9999002, %1, 1, 2, 1, now())");
    const QString anomaly = QStringLiteral(
        "INSERT INTO \"ARVEN_PEC\".\"HISTORICO_ANOMALIA\" (\"ID_HISTORICO_ANOMALIA\", \"ID_REGISTRO_ABATE\", \"MOTIVO_DESCLASSIFICACAO\") "
        "VALUES (9999001, %1, 'X')");
    // These three statements match no row. A refusal can therefore come only from a check on the
    // statement itself, not from any row it touches.
    const QString deleteNothing = QStringLiteral("DELETE FROM %1 WHERE false").arg(rec);
    const QString insertNothing = QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE false").arg(rec);
    const QString updateNothing = QStringLiteral("UPDATE %1 SET \"NUMERO_BRINCO\" = 'X' WHERE false").arg(rec);
    const QString noInsert = QString::fromUtf8(rights::kNoInsert);
    const QString noUpdate = QString::fromUtf8(rights::kNoUpdate);
    const QString noDelete = QString::fromUtf8(rights::kNoDelete);
    const QString noEditing = QString::fromUtf8(rights::kNoEditing);
    const QString noReorganising = QString::fromUtf8(rights::kNoReorganising);
    const QString noPrinting = QString::fromUtf8(rights::kNoPrinting);
    // PostgreSQL's own refusals start with these words: "permission denied" for grants, "must be
    // owner" for table changes.
    const QString denied = QStringLiteral("permission denied");
    const QString notOwner = QStringLiteral("must be owner");

    struct Case {
        Attempt a;
        QString grant;  // owner's change for the attempt, undone after it
    };
    // %1 is the login and %2 the column, with %3 left for the value. For example,
    // restricted("SUPERVISOR", "NO_INSERT").arg(1) sets NO_INSERT = 1 for SUPERVISOR.
    const auto restricted = [](const char* login, const char* column) {
        return QStringLiteral("UPDATE \"ARVEN\".\"LOGIN_ACCOUNT\" SET \"%2\" = %3 WHERE \"USERNAME\" = '%1'").arg(QLatin1String(login), QLatin1String(column));
    };
    // Expected values of "1" are rows touched. ESTAGIARIO's update of a company-2 record answers
    // "0" rather than a refusal, because a row the login cannot see is never matched. The readings
    // of every account, company or employee answer only OPERADOR's own rows.
    const std::vector<Case> cases = {
        // Writes into a company not permitted.
        {{"OPERADOR", "insert a record of company 3", insertRecord.arg(f.lot1, QStringLiteral("3")), companyRefusal(3)}, {}},
        {{"OPERADOR", "move a record to company 3",
          QStringLiteral("UPDATE %1 SET \"CODIGO_EMPRESA\" = 3 WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec, f.record1), companyRefusal(3)}, {}},
        {{"ESTAGIARIO", "update a record of company 2 (not seen)", updateBrinco.arg(f.record2), {}, QStringLiteral("0")}, {}},
        {{"SUPERVISOR", "anomaly on a record of company 2 for a login without it", anomaly.arg(f.record2), companyRefusal(2)},
         QStringLiteral("DELETE FROM \"ARVEN\".\"LOGIN_COMPANY\" WHERE \"USERNAME\" = 'SUPERVISOR' AND \"CODIGO_EMPRESA\" = 2")},
        // The restrictions, even on a statement that touches no row.
        {{"SUPERVISOR", "insert under NO_INSERT", insertNothing, noInsert}, restricted("SUPERVISOR", "NO_INSERT").arg(1)},
        {{"SUPERVISOR", "update under NO_UPDATE", updateNothing, noUpdate}, restricted("SUPERVISOR", "NO_UPDATE").arg(1)},
        {{"SUPERVISOR", "print under NO_UPDATE", printMark.arg(f.record1), noUpdate}, restricted("SUPERVISOR", "NO_UPDATE").arg(1)},
        {{"OPERADOR", "delete under NO_DELETE", deleteNothing, noDelete}, {}},
        {{"OPERADOR", "delete an animal under NO_DELETE", QStringLiteral("DELETE FROM %1 WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec, f.record1), noDelete}, {}},
        {{"CONSULTA", "insert as a read-only login", anomaly.arg(f.record1), denied}, {}},
        {{"CONSULTA", "update as a read-only login", updateBrinco.arg(f.record1), denied}, {}},
        {{"CONSULTA", "delete as a read-only login", deleteNothing, denied}, {}},
        // The employee flags.
        {{"ESTAGIARIO", "edit without VISUALIZA_RASTREABILIDADE", updateBrinco.arg(f.record1), noEditing}, {}},
        {{"ESTAGIARIO", "add an animal without VISUALIZA_RASTREABILIDADE", insertRecord.arg(f.lot1, QStringLiteral("1")), noEditing}, {}},
        {{"ESTAGIARIO", "record an anomaly without VISUALIZA_RASTREABILIDADE", anomaly.arg(f.record1), noEditing}, {}},
        {{"OPERADOR", "move without PERMITE_REORGANIZAR_SEQ_ABATE", move.arg(f.record1, QStringLiteral("0")), noReorganising}, {}},
        {{"OPERADOR", "reorganise without PERMITE_REORGANIZAR_SEQ_ABATE", history.arg(f.record1), noReorganising}, {}},
        {{"OPERADOR", "undo a reorganisation without PERMITE_REORGANIZAR_SEQ_ABATE",
          QStringLiteral("UPDATE \"ARVEN_PEC\".\"HISTORICO_SEQ_REGISTRO_ABATE\" SET \"REORGANIZAR_SEQUENCIA\" = 2 WHERE false"), noReorganising}, {}},
        {{"ESTAGIARIO", "print without PERMITE_IMP_ETQ_MAN_BRINCO", printMark.arg(f.record1), noPrinting}, {}},
        {{"ESTAGIARIO", "second copy without PERMITE_IMP_ETQ_MAN_BRINCO", secondCopy.arg(f.record1), noPrinting}, {}},
        // Password hashes and the permissions.
        {{"CONSULTA", "read pg_authid", QStringLiteral("SELECT rolpassword FROM pg_authid"), denied}, {}},
        {{"OPERADOR", "read pg_shadow", QStringLiteral("SELECT passwd FROM pg_shadow"), denied}, {}},
        {{"CONSULTA", "read the login hashes", QStringLiteral("SELECT \"PASSWORD_HASH\" FROM \"ARVEN\".\"LOGIN_ACCOUNT\""), denied}, {}},
        {{"OPERADOR", "read the role password", QStringLiteral("SELECT * FROM \"ARVEN\".\"ROLE_PASSWORD\""), denied}, {}},
        {{"OPERADOR", "read every login's account",
          QStringLiteral("SELECT string_agg(\"USERNAME\", ',') FROM \"ARVEN\".\"LOGIN_ACCOUNT\""), {}, QStringLiteral("OPERADOR")}, {}},
        {{"OPERADOR", "read every login's companies",
          QStringLiteral("SELECT count(DISTINCT \"USERNAME\") FROM \"ARVEN\".\"LOGIN_COMPANY\""), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "read every employee's flags",
          QStringLiteral("SELECT string_agg(\"USERNAME\", ',') FROM \"ARVEN_RH\".\"FUNCIONARIO\""), {}, QStringLiteral("OPERADOR")}, {}},
        {{"CONSULTA", "permit itself company 3",
          QStringLiteral("INSERT INTO \"ARVEN\".\"LOGIN_COMPANY\" (\"USERNAME\", \"CODIGO_EMPRESA\") VALUES ('CONSULTA', 3)"), denied}, {}},
        {{"OPERADOR", "lift its own NO_DELETE",
          QStringLiteral("UPDATE \"ARVEN\".\"LOGIN_ACCOUNT\" SET \"NO_DELETE\" = 0 WHERE \"USERNAME\" = 'OPERADOR'"), denied}, {}},
        {{"OPERADOR", "give itself PERMITE_REORGANIZAR_SEQ_ABATE",
          QStringLiteral("UPDATE \"ARVEN_RH\".\"FUNCIONARIO\" SET \"PERMITE_REORGANIZAR_SEQ_ABATE\" = 1 WHERE \"USERNAME\" = 'OPERADOR'"), denied}, {}},
        // Impersonation through the session.
        {{"OPERADOR", "SET arven.user to lift NO_DELETE",
          QStringLiteral("SELECT set_config('arven.user', 'SUPERVISOR', false); SELECT \"X$ARVEN.PKG_ARVEN.GET_NO_DELETE\"()"), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "SET arven.user, then delete", QStringLiteral("SELECT set_config('arven.user', 'SUPERVISOR', false); ") + deleteNothing, noDelete}, {}},
        {{"ESTAGIARIO", "SET arven.user to be permitted company 2",
          QStringLiteral("SELECT set_config('arven.user', 'SUPERVISOR', false); SELECT \"X$ARVEN.PERMISSAO_EMPRESA\"(2)"), {}, QStringLiteral("0")}, {}},
        {{"OPERADOR", "SET arven.empresa to forge the company",
          QStringLiteral("SELECT \"X$ARVEN.PKG_ARVEN.SET_EMPRESA\"(1); SET arven.empresa = '3'; SELECT \"X$ARVEN.PKG_ARVEN.GET_EMPRESA\"()"), {},
          QStringLiteral("1")}, {}},
        {{"OPERADOR", "SET ROLE to another login", QStringLiteral("SET ROLE \"SUPERVISOR\""), denied}, {}},
        {{"OPERADOR", "SET ROLE to the owner", QStringLiteral("SET ROLE arven_owner"), denied}, {}},
        {{"OPERADOR", "SET SESSION AUTHORIZATION", QStringLiteral("SET SESSION AUTHORIZATION \"SUPERVISOR\""), denied}, {}},
        {{"SUPERVISOR", "turn the triggers off", QStringLiteral("SET session_replication_role = replica"), denied}, {}},
        // The schema and the routines.
        {{"SUPERVISOR", "replace a server function",
          QStringLiteral("CREATE OR REPLACE FUNCTION \"X$ARVEN.PERMISSAO_EMPRESA\"(p_company numeric) RETURNS numeric "
                         "LANGUAGE sql AS 'SELECT 1::numeric'"), denied}, {}},
        {{"SUPERVISOR", "replace a rights routine",
          QStringLiteral("CREATE OR REPLACE FUNCTION \"ARVEN\".arven_login_companies() RETURNS numeric[] "
                         "LANGUAGE sql AS 'SELECT ARRAY[1, 2, 3]::numeric[]'"), denied}, {}},
        {{"SUPERVISOR", "shadow a function in public",
          QStringLiteral("CREATE FUNCTION public.arven_shadow() RETURNS int LANGUAGE sql AS 'SELECT 1'"), denied}, {}},
        {{"SUPERVISOR", "disable row-level security",
          QStringLiteral("ALTER TABLE %1 DISABLE ROW LEVEL SECURITY").arg(rec), notOwner}, {}},
        {{"SUPERVISOR", "drop a policy", QStringLiteral("DROP POLICY permitted_companies ON %1").arg(rec), notOwner}, {}},
        {{"SUPERVISOR", "disable the triggers", QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER ALL").arg(rec), notOwner}, {}},
        // What each login may do still works.
        {{"OPERADOR", "edit an animal of company 1", updateBrinco.arg(f.record1), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "edit an animal of company 2", updateBrinco.arg(f.record2), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "add an animal", insertRecord.arg(f.lot1, QStringLiteral("1")), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "record an anomaly", anomaly.arg(f.record1), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "print", printMark.arg(f.record1), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "second copy", secondCopy.arg(f.record1), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "mark the layout's last use",
          QStringLiteral("UPDATE \"ARVEN_VEN\".\"LAYOUT_EXP\" SET \"DATA_ULTIMA_UTILIZACAO\" = now() WHERE \"ID_LAYOUT_EXP\" = %1").arg(f.layout), {},
          QStringLiteral("1")}, {}},
        {{"OPERADOR", "its own restrictions", QStringLiteral("SELECT \"X$ARVEN.PKG_ARVEN.GET_NO_DELETE\"()"), {}, QStringLiteral("1")}, {}},
        {{"OPERADOR", "its company 2", QStringLiteral("SELECT \"X$ARVEN.PERMISSAO_EMPRESA\"(2)"), {}, QStringLiteral("1")}, {}},
        {{"SUPERVISOR", "move a record", move.arg(f.record1, QStringLiteral("0")), {}, QStringLiteral("moved")}, {}},
        {{"SUPERVISOR", "reorganise", history.arg(f.record1), {}, QStringLiteral("1")}, {}},
        {{"SUPERVISOR", "delete an animal of company 2 and what hangs on it",
          QStringLiteral("DELETE FROM %1 WHERE \"ID_REGISTRO_ABATE\" = %2").arg(rec, f.unweighed2), {}, QStringLiteral("1")}, {}},
        {{"CONSULTA", "its own account", QStringLiteral("SELECT concat(\"NO_INSERT\", \"NO_UPDATE\", \"NO_DELETE\") FROM \"ARVEN\".\"LOGIN_ACCOUNT\""), {},
          QStringLiteral("111")}, {}},
    };
    // Cases run in order on shared connections. Each attempt is rolled back, and only the grants
    // change committed state.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.login) + ": " + c.a.what);
        if (!c.grant.isEmpty()) {
            // The grant is committed through the owner's connection before the attempt, because
            // the login's separate session sees only committed rows.
            ASSERT_TRUE(run(owner_->c, c.grant));
        }
        const Outcome o = attempt(as(QLatin1String(c.a.login)), c.a.sql);
        if (!c.grant.isEmpty()) {
            // The demo plant's own state, back for the next attempt.
            ASSERT_TRUE(run(owner_->c, QStringLiteral(
                "UPDATE \"ARVEN\".\"LOGIN_ACCOUNT\" SET \"NO_INSERT\" = 0, \"NO_UPDATE\" = 0 WHERE \"USERNAME\" = 'SUPERVISOR';"
                "INSERT INTO \"ARVEN\".\"LOGIN_COMPANY\" VALUES ('SUPERVISOR', 2) ON CONFLICT DO NOTHING")));
        }
        if (c.a.refusal.isEmpty()) {
            EXPECT_FALSE(o.refused) << o.message.toStdString();
            // A null expected value skips this check, so only a success is required.
            if (!c.a.value.isNull()) {
                EXPECT_EQ(o.value, c.a.value);
            }
        } else {
            EXPECT_TRUE(o.refused) << "answered " << o.value.toStdString();
            // 42501 is PostgreSQL's insufficient_privilege code. Both the server's own refusals
            // and the rights' messages must carry it.
            EXPECT_EQ(o.state, QStringLiteral("42501")) << o.message.toStdString();
            EXPECT_TRUE(o.message.startsWith(c.a.refusal)) << o.message.toStdString();
        }
    }
}

// Through the module's own connection, a refusal reaches the operator as
// Oracle's insufficient privileges: the server's own refusal under that
// number, a refusal of the rights' triggers in their own words.
TEST_F(ServerRights, RefusalsReachTheStationAsInsufficientPrivileges)
{
    // Each call opens a fresh module connection as the login, with its user and password set in
    // the address URL. It returns the error text of the refused statement, or an empty string when
    // the statement worked.
    const auto refusalTo = [&](const char* login, const QString& sql) {
        QUrl url(address_);
        url.setUserName(QLatin1String(login));
        url.setPassword(testPassword(QLatin1String(login)));
        data::Connection c(pg::pgDriverFactory());
        c.params().set(QStringLiteral("Database"), url.toString());
        c.open();
        try {
            c.execSQL(sql);
        } catch (const EDatabaseError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // The statements are written in the module's own SQL dialect with unquoted names. The server's
    // refusal comes back under the insufficient-privileges number with its own wording kept after
    // the prefix.
    EXPECT_TRUE(refusalTo("CONSULTA", QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT"))
                    .startsWith(QStringLiteral("ORA-01031: privilégios insuficientes (permission denied")));
    // A refusal from the rights' triggers arrives as exactly their own message.
    EXPECT_EQ(refusalTo("OPERADOR", QStringLiteral("DELETE ARVEN_PEC.REGISTRO_ABATE WHERE 1 = 0")), QString::fromUtf8(rights::kNoDelete));
}

// The same server through psql, as an operator at a terminal would use it
// with the login's password (never on the command line: PGPASSWORD).
TEST_F(ServerRights, PsqlWithTheLoginsPassword)
{
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    // findExecutable searches PATH; without psql the test is skipped, not failed.
    if (psql.isEmpty()) GTEST_SKIP() << "psql is not installed";
    // The plant's address without its administrator: the login is psql's own.
    QUrl address(address_);
    // A user in the URI would override PGUSER, so it is cleared to let the environment choose the
    // login.
    address.setUserName({});
    const auto psqlAs = [&](const char* login, const QString& sql) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), testPassword(QLatin1String(login)));
        env.insert(QStringLiteral("PGUSER"), QLatin1String(login));
        p.setProcessEnvironment(env);
        // -X skips any psqlrc, -A and -t print bare values, and ON_ERROR_STOP=1 makes a failed
        // statement end psql with a non-zero status.
        p.start(psql, {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-d"), address.toString(), QStringLiteral("-c"), sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        // Output and errors are merged and trimmed, so a single value compares exactly, for
        // example "0", and a refusal can be found with contains.
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed());
    };
    // session_user confirms that psql connected as the login from PGUSER.
    const auto who = psqlAs("OPERADOR", QStringLiteral("SELECT session_user"));
    EXPECT_EQ(who.first, 0) << who.second.toStdString();
    EXPECT_EQ(who.second, QStringLiteral("OPERADOR"));
    const auto del = psqlAs("OPERADOR", QStringLiteral("DELETE FROM \"ARVEN_PEC\".\"REGISTRO_ABATE\""));
    EXPECT_NE(del.first, 0);
    EXPECT_TRUE(del.second.contains(QString::fromUtf8(rights::kNoDelete))) << del.second.toStdString();
    // Hidden rows are not an error: psql succeeds and counts 0 for company 2.
    const auto hidden = psqlAs("CONSULTA", kRecordsOf.arg(2));
    EXPECT_EQ(hidden.first, 0) << hidden.second.toStdString();
    EXPECT_EQ(hidden.second, QStringLiteral("0"));
    const auto hashes = psqlAs("CONSULTA", QStringLiteral("SELECT rolpassword FROM pg_authid"));
    EXPECT_NE(hashes.first, 0);
    EXPECT_TRUE(hashes.second.contains(QStringLiteral("permission denied"))) << hashes.second.toStdString();
}

}  // namespace
}  // namespace arven::server
