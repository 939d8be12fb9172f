// One open PostgreSQL connection (pg_conn.h): connecting, the session's
// set-up (encoding, the Oracle functions of pg_runtime.cpp, its own copies of
// the global temporary tables, the login through the extensions' open
// hooks), the catalog the translator asks, the statement cache and the
// transactions.
#include "platform/pg/pg_conn.h"

#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/pg/pg_runtime.h"
#include "platform/sql/statement_shape.h"

#include <libpq-fe.h>
#include <vector>

namespace arven::pg {

namespace {

// The words the suite's login check gives a wrong login on either engine.
constexpr const char* kLoginRefused = "ORA-01017: invalid username/password; logon denied";

// The server's message, after the Oracle number callers know the error by
// (ORA-00001 for a duplicate key...); a message raised by our own functions
// already starts with its number.
QString serverMessage(const pg_result* r, pg_conn* db)
{
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString msg = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(db)).trimmed();
    if (msg.isEmpty()) msg = QStringLiteral("PostgreSQL: unknown error");
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    const char* ora = nullptr;
    if (code == "23505") ora = "ORA-00001: unique constraint violated";
    else if (code == "23502") ora = "ORA-01400: cannot insert NULL";
    else if (code == "23503")
        ora = msg.startsWith(QLatin1String("update or delete")) ? "ORA-02292: integrity constraint violated - child record found"
                                                                : "ORA-02291: integrity constraint violated - parent key not found";
    else if (code == "23514") ora = "ORA-02290: check constraint violated";
    else if (code == "42P01")
        ora = msg.startsWith(QLatin1String("sequence")) ? "ORA-02289: sequence does not exist" : "ORA-00942: table or view does not exist";
    else if (code == "42703") ora = "ORA-00904: invalid identifier";
    else if (code == "42P07" || code == "42710") ora = "ORA-00955: name is already used by an existing object";
    else if (code == "22012") ora = "ORA-01476: divisor is equal to zero";
    else if (code == "22P02") ora = "ORA-01722: invalid number";
    else if (code == "22008") ora = "ORA-01847: day of month must be between 1 and last day of month";
    else if (code == "40P01") ora = "ORA-00060: deadlock detected while waiting for resource";
    else if (code == "55P03") ora = "ORA-00054: resource busy";
    else if (code == "42501") ora = "ORA-01031: privilégios insuficientes";
    if (!ora || msg.startsWith(QLatin1String("ORA-"))) return msg;
    return QString::fromUtf8(ora) + QLatin1String(" (") + msg + QLatin1Char(')');
}

// A failure that ends the session: the server shutting down or killing the
// session (57P01..57P03) or a broken connection (class 08), even before libpq
// has seen the socket close.
bool endsSession(const pg_result* r)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return false;
    const QByteArray code(state);
    return code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

// libpq's text parameters: a null pointer for a null.
std::vector<const char*> valuePointers(const std::vector<QByteArray>& values, const std::vector<bool>& nulls)
{
    std::vector<const char*> ptrs(values.size());
    for (size_t i = 0; i < values.size(); ++i) ptrs[i] = (i < nulls.size() && nulls[i]) ? nullptr : values[i].constData();
    return ptrs;
}

// A station's address names the server and the database only: the login
// is the operator's, given apart. Credentials inside the address would make
// the connection text a shared account's key.
void refuseAddressCredentials(const QByteArray& address)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.constData(), &error);
    if (!options) {
        const QString msg = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        if (error) PQfreemem(error);
        // libpq's message quotes no value of the address.
        throw EDatabaseError(QStringLiteral("ORA-12154: the server address is not valid: %1").arg(msg));
    }
    bool credentials = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val && (qstrcmp(o->keyword, "user") == 0 || qstrcmp(o->keyword, "password") == 0
                                  || qstrcmp(o->keyword, "passfile") == 0))
            credentials = true;
    PQconninfoFree(options);
    if (credentials)
        throw EDatabaseError(QStringLiteral("ORA-12154: the server address carries a user or a password of its own; a station's "
                                            "address names only the server and the database, and each operator connects "
                                            "with their own login and password"));
}

}  // namespace

PgResult::~PgResult()
{
    if (r_) PQclear(r_);
}

PgResult& PgResult::operator=(PgResult&& o) noexcept
{
    if (this != &o) {
        if (r_) PQclear(r_);
        r_ = o.r_;
        o.r_ = nullptr;
    }
    return *this;
}

bool serverInTransaction(pg_conn* db)
{
    const PGTransactionStatusType s = PQtransactionStatus(db);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

PgConn::PgConn(PgOptions opts) : options(std::move(opts)), session(*this) {}

PgConn::~PgConn() { close(); }

void PgConn::open(const data::ConnectionParams& params)
{
    ++session_;
    lost = false;
    const QByteArray address = params.value(QStringLiteral("Database")).toUtf8();
    const QString login = params.value(QStringLiteral("User_Name")).trimmed().toUpper();
    if (!login.isEmpty()) refuseAddressCredentials(address);
    const QByteArray loginUser = login.toUtf8();
    QByteArray password = params.value(QStringLiteral("Password")).toUtf8();
    // A server that does not answer fails the connect, and a connection whose
    // network went quiet is found dead, in seconds rather than the system's
    // minutes; the address's own settings come after and win, and a login's
    // user and password come last.
    std::vector<const char*> keywords = {"connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count", "dbname"};
    std::vector<const char*> values = {"10", "30", "10", "3", address.constData()};
    if (!login.isEmpty()) {
        keywords.insert(keywords.end(), {"user", "password"});
        values.insert(values.end(), {loginUser.constData(), password.constData()});
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    db = PQconnectdbParams(keywords.data(), values.data(), 1);
    password.fill('\0');
    if (PQstatus(db) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(db)).trimmed();
        PQfinish(db);
        db = nullptr;
        // The server tells a wrong password and an unknown login alike; so do we.
        if (!login.isEmpty() && (msg.contains(QLatin1String("password authentication failed"))
                                 || msg.contains(QLatin1String("no password supplied"))))
            throw EDatabaseError(QString::fromLatin1(kLoginRefused));
        throw EDatabaseError(QStringLiteral("ORA-12154: could not connect to the server: %1").arg(msg));
    }
    try {
        PQsetClientEncoding(db, "UTF8");
        PQsetNoticeProcessor(db, [](void*, const char*) {}, nullptr);
        runRaw("SET datestyle = ISO, YMD");
        runRaw("SET client_min_messages = warning");
        installRuntime(*this, login.isEmpty());
        reloadCatalog();
        // The session's user is the server's: the role libpq logged in as.
        QString user = login;
        if (!login.isEmpty()) {
            PgResult r = run(QStringLiteral("SELECT session_user::text"));
            user = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        }
        session.setUser(user);
        if (options.extensions)
            for (const sql::OpenHook& h : options.extensions->openHooks()) h(session, params);
    } catch (...) {
        close();
        throw;
    }
}

void PgConn::close()
{
    // The server forgets the session's prepared statements with it: the
    // statements dropped from here on send no DEALLOCATE.
    ++session_;
    unusedStatements_.clear();
    statements_.clear();
    if (db) {
        PQfinish(db);
        db = nullptr;
    }
    userTransaction = false;
    lost = false;
}

void PgConn::markLost() noexcept
{
    if (lost) return;
    lost = true;
    // Its transaction and prepared statements went with the session: nothing
    // to roll back or free on the server.
    userTransaction = false;
    touchedInTransaction_ = false;
    ++session_;
    unusedStatements_.clear();
    // Last: the hook may show a dialog, and nothing here is touched after it.
    if (notice) try {
            notice(data::DriverNotice::ConnectionLost);
        } catch (...) {
        }
}

void PgConn::raise(const pg_result* r, bool committing)
{
    const QString message = serverMessage(r, db);
    if (db && (PQstatus(db) == CONNECTION_BAD || endsSession(r))) {
        const QString error = committing ? data::connectionLostDuringCommitError(message) : data::connectionLostError(message);
        markLost();
        throw EDatabaseError(error);
    }
    throw EDatabaseError(message);
}

void PgConn::checkUsable() const
{
    if (lost) throw EDatabaseError(data::connectionLostError());
    if (!db) throw EDatabaseError(QStringLiteral("Connection is not open"));
}

QString PgConn::lastError() const { return QString::fromUtf8(PQerrorMessage(db)).trimmed(); }

PgResult PgConn::run(const QString& sql, const std::vector<QByteArray>& values, const std::vector<bool>& nulls,
                     const std::vector<unsigned>& types)
{
    checkUsable();
    const QByteArray text = sql.toUtf8();
    const std::vector<const char*> ptrs = valuePointers(values, nulls);
    PgResult r(PQexecParams(db, text.constData(), static_cast<int>(values.size()), types.empty() ? nullptr : types.data(),
                            ptrs.data(), nullptr, nullptr, 0));
    const ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) raise(r.get());
    return r;
}

QByteArray PgConn::nextStatementName() { return "ora$p" + QByteArray::number(++statementNames_); }

void PgConn::prepare(const QByteArray& name, const QString& sql, const std::vector<unsigned>& types)
{
    checkUsable();
    PgResult r(PQprepare(db, name.constData(), sql.toUtf8().constData(), static_cast<int>(types.size()),
                         types.empty() ? nullptr : types.data()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) raise(r.get());
}

PgResult PgConn::runPrepared(const QByteArray& name, const std::vector<QByteArray>& values, const std::vector<bool>& nulls)
{
    checkUsable();
    const std::vector<const char*> ptrs = valuePointers(values, nulls);
    PgResult r(PQexecPrepared(db, name.constData(), static_cast<int>(values.size()), ptrs.data(), nullptr, nullptr, 0));
    const ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) raise(r.get());
    return r;
}

void PgConn::deallocate(const QByteArray& name, quint64 session) noexcept
{
    if (!db || lost || session != session_) return;
    try {
        unusedStatements_.push_back(name);
    } catch (...) {
        return;
    }
    deallocateUnused();
}

void PgConn::deallocateUnused() noexcept
{
    if (unusedStatements_.empty() || !db || lost || PQtransactionStatus(db) != PQTRANS_IDLE) return;
    try {
        QByteArray text;
        for (const QByteArray& name : unusedStatements_) text += "DEALLOCATE \"" + name + "\";";
        unusedStatements_.clear();
        PgResult r(PQexec(db, text.constData()));
    } catch (...) {
    }
}

void PgConn::runRaw(const char* sql)
{
    checkUsable();
    PgResult r(PQexec(db, sql));
    const ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) raise(r.get());
}

bool PgConn::isSchema(const QString& upperName) const
{
    return sql::isKnownSchema(upperName) || schemas_.contains(upperName);
}

bool PgConn::isTemporaryTable(const QString& upperName) const { return temps_.contains(upperName); }

const sql::FunctionDef* PgConn::function(const QString& upperName) const
{
    auto it = functions_.constFind(upperName);
    return it == functions_.cend() ? nullptr : &it.value();
}

void PgConn::reloadCatalog()
{
    schemas_.clear();
    {
        PgResult r = run(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = upper(nspname) AND nspname NOT LIKE 'PG%'"));
        for (int i = 0; i < PQntuples(r.get()); ++i) schemas_.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
    }
    // The suite's routines that statements call in SQL: public functions
    // named "X$SCHEMA.[PACKAGE.]NAME".
    functions_.clear();
    {
        PgResult r = run(QStringLiteral("SELECT substr(p.proname, 3), min(p.pronargs), max(p.pronargs) FROM pg_proc p "
                                        "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                        "WHERE n.nspname = 'public' AND p.proname LIKE 'X$%' GROUP BY p.proname"));
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            sql::FunctionDef f;
            const int lo = QByteArray(PQgetvalue(r.get(), i, 1)).toInt();
            const int hi = QByteArray(PQgetvalue(r.get(), i, 2)).toInt();
            f.argCount = lo == hi ? lo : -1;
            functions_.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)), f);
        }
    }
    temps_.clear();
    PgResult r = run(QStringLiteral("SELECT \"NAME\", \"DDL\" FROM \"ORA$TEMP_TABLES\""));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        const QString ddl = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
        // CREATE TEMP TABLE IF NOT EXISTS: this session's own copy. The stored
        // text runs in every session: only as what it claims to be.
        if (!sql::isTemporaryTableDdl(ddl, name)) throw EDatabaseError(sql::refusedTemporaryTable(name));
        temps_.insert(name);
        runRaw(ddl.toUtf8().constData());
    }
}

std::unique_ptr<data::DriverStatement> PgConn::acquire(const QString& oracleText)
{
    if (auto st = statements_.take(oracleText)) return st;
    return makeStatement(shared_from_this(), oracleText);
}

void PgConn::giveBack(const QString& oracleText, std::unique_ptr<data::DriverStatement> st)
{
    if (!db || lost) return;
    statements_.put(oracleText, std::move(st));
}

void PgConn::startTransaction()
{
    checkUsable();
    if (userTransaction) throw EDatabaseError(QStringLiteral("A transaction is already active"));
    if (!serverInTransaction(db)) runRaw("BEGIN");
    userTransaction = true;
}

void PgConn::commit()
{
    checkUsable();
    bool rolledBack = false;
    if (serverInTransaction(db)) {
        PgResult r(PQexec(db, "COMMIT"));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            // Refused (a deferred constraint): the server rolled the
            // transaction back, and the session's settings with it.
            const bool wasLost = lost || PQstatus(db) == CONNECTION_BAD;
            userTransaction = false;
            if (!wasLost) try {
                    restoreSession();
                } catch (...) {
                }
            raise(r.get(), true);
        }
        // An aborted transaction "commits" as a rollback: its work is gone.
        rolledBack = qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0;
    }
    userTransaction = false;
    if (rolledBack) {
        try {
            restoreSession();
        } catch (...) {
        }
        deallocateUnused();
        throw EDatabaseError(data::commitRolledBackError());
    }
    touchedInTransaction_ = false;
    deallocateUnused();
}

void PgConn::rollback()
{
    userTransaction = false;
    // A lost session took its transaction with it.
    if (lost || !db) return;
    if (serverInTransaction(db)) runRaw("ROLLBACK");
    restoreSession();
    deallocateUnused();
}

bool PgConn::inTransaction() const { return db && !lost && userTransaction; }

void PgConn::pushVariable(const QString& name, const QVariant& value)
{
    const bool null = data::isNull(value);
    run(QStringLiteral("SELECT set_config($1, $2, false)"),
        {(QStringLiteral("arven.") + name.toLower()).toUtf8(), null ? QByteArray() : data::valueToString(value).toUtf8()},
        {false, false}, {25, 25});
    if (serverInTransaction(db)) touchedInTransaction_ = true;
}

void PgConn::restoreSession()
{
    sharedClock_.clear();
    if (!touchedInTransaction_) return;
    touchedInTransaction_ = false;
    pushVariable(QStringLiteral("USER"), user);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) pushVariable(it.key(), it.value());
    if (!serverInTransaction(db)) touchedInTransaction_ = false;
}

void PgConn::shareClock()
{
    const QByteArray now = options.clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    if (now == sharedClock_) return;
    run(QStringLiteral("SELECT set_config('arven.clock', $1, false)"), {now}, {false}, {25});
    sharedClock_ = now;
}

QDateTime PgConn::clockNow() const
{
    if (options.clock) return options.clock();
    PgResult r = const_cast<PgConn*>(this)->run(QStringLiteral("SELECT to_char(statement_timestamp(), 'YYYY-MM-DD HH24:MI:SS')"));
    return QDateTime::fromString(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace arven::pg
