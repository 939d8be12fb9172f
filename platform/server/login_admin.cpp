/*
 * Administers a plant's logins over a connection opened by openPlantForAdmin, which picks the
 * PostgreSQL driver for a server address and the SQLite driver for a file, then checks for
 * ARVEN.LOGIN_ACCOUNT. Every public change first normalises the name to trimmed upper case, then
 * runs its checks and writes inside inOneTransaction, so a refusal raised partway leaves nothing
 * behind. On a PostgreSQL connection the password lives with the login's server role, through
 * setLoginRolePassword and dropLoginRole. On a file it is an Argon2id hash in ARVEN.LOGIN_ACCOUNT.
 * The helpers fetchAll, loginExists and requireCompanies are the only readers the changes use.
 */
#include "platform/server/login_admin.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/login_roles.h"
#include "platform/server/password_hash.h"
#include "platform/server/trace_suspended.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace arven::server {

namespace {

// Every entry point passes the name through here, so " ana " and "ANA" find the same row.
QString normalName(const QString& username) { return username.trimmed().toUpper(); }

// One administrative change: all of it or none.
template <typename Change>
void inOneTransaction(data::Connection& plant, Change&& change)
{
    // Any exception rolls back and is rethrown unchanged, so a failed check after an earlier
    // write, such as a missing company, undoes that write as well.
    plant.startTransaction();
    try {
        change();
        plant.commit();
    } catch (...) {
        plant.rollback();
        throw;
    }
}

using detail::TraceSuspended;

// Leases the statement prepared for `sql`, runs it once and copies every row out. `r` is refilled
// on each fetch and copied into `rows`.
std::vector<std::vector<QVariant>> fetchAll(data::Connection& c, const QString& sql, const data::Params& params = {})
{
    auto lease = c.acquire(sql);
    lease->execute(params);
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> r;
    while (lease->fetch(r)) rows.push_back(r);
    return rows;
}

// An exact match on USERNAME, so callers pass the normalised name.
bool loginExists(data::Connection& c, const QString& user)
{
    return !fetchAll(c, QStringLiteral("SELECT 1 FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"),
                     data::paramsOf({{"USERNAME", user}}))
                .empty();
}

void requireLogin(data::Connection& c, const QString& user)
{
    if (!loginExists(c, user)) throw Exception(QStringLiteral("There is no login %1").arg(user));
}

// A login works for at least one company, and only for companies the plant has.
void requireCompanies(data::Connection& c, const std::vector<int>& companies)
{
    // An empty list is refused before any query runs; after that, each company costs one lookup.
    if (companies.empty()) throw Exception(QStringLiteral("A login needs at least one company"));
    for (int company : companies)
        if (fetchAll(c, QStringLiteral("SELECT 1 FROM ARVEN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"),
                     data::paramsOf({{"EMPRESA", company}}))
                .empty())
            throw Exception(QStringLiteral("There is no company %1").arg(company));
}

// Sorting and removing repeats turns {3, 1, 3} into {1, 3}, so no pair is inserted twice. The old
// rows are deleted first, making this a replacement of the whole set, not an addition.
void writeCompanies(data::Connection& c, const QString& user, std::vector<int> companies)
{
    std::sort(companies.begin(), companies.end());
    companies.erase(std::unique(companies.begin(), companies.end()), companies.end());
    c.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = :USERNAME"), data::paramsOf({{"USERNAME", user}}));
    for (int company : companies)
        c.execSQL(QStringLiteral("INSERT INTO ARVEN.LOGIN_COMPANY (USERNAME, CODIGO_EMPRESA) VALUES (:USERNAME, :EMPRESA)"),
                  data::paramsOf({{"USERNAME", user}, {"EMPRESA", company}}));
}

}  // namespace

void checkNewPassword(const QString& password)
{
    // Characters, not bytes or UTF-16 units: "ção" is three.
    if (password.toUcs4().size() < kMinimumPasswordLength)
        throw Exception(QStringLiteral("A password must have at least %1 characters").arg(kMinimumPasswordLength));
}

void checkNewLoginName(const QString& name)
{
    // One leading letter plus up to 29 more gives the 30 in all. "A1_B" matches, while "1AB" and
    // "_A" do not. Matching the normalised name lets "ana" pass as "ANA".
    static const QRegularExpression shape(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
    if (!shape.match(normalName(name)).hasMatch())
        throw Exception(QStringLiteral("A login name is a letter followed by letters, digits or _, at most 30 in all: %1").arg(name));
}

QString addressWithoutCredentials(const QString& address)
{
    if (!pg::isPostgresAddress(address)) return address;
    // The authority starts just after "://" and ends at the first '/' or '?', or at the end of the
    // text.
    const qsizetype authority = address.indexOf(QLatin1String("://")) + 3;
    qsizetype end = authority;
    while (end < address.size() && address[end] != QLatin1Char('/') && address[end] != QLatin1Char('?')) ++end;
    // Only the last '@' inside the authority ends the credentials, so an '@' inside the password
    // is dropped along with it. An '@' after the authority is never looked at.
    const qsizetype at = address.mid(authority, end - authority).lastIndexOf(QLatin1Char('@'));
    QString stripped = address.left(authority) + address.mid(at < 0 ? authority : authority + at + 1);
    const qsizetype question = stripped.indexOf(QLatin1Char('?'));
    if (question < 0) return stripped;
    QStringList kept;
    // Query items starting with "user=" or "password=" are dropped, and empty items are skipped.
    // For "...?user=x&sslmode=require" only "sslmode=require" stays. When nothing stays, the '?'
    // goes too.
    for (const QString& item : stripped.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
        if (!item.startsWith(QLatin1String("user=")) && !item.startsWith(QLatin1String("password="))) kept << item;
    stripped.truncate(question);
    return kept.isEmpty() ? stripped : stripped + QLatin1Char('?') + kept.join(QLatin1Char('&'));
}

std::unique_ptr<data::Connection> openPlantForAdmin(const AdminAddress& address)
{
    std::unique_ptr<data::Connection> c;
    QString database = address.database;
    if (pg::isPostgresAddress(database)) {
        c = std::make_unique<data::Connection>(pg::pgDriverFactory());
        if (!address.user.isEmpty()) {
            // If stripping changes the address, the address already carries a user or password of
            // its own.
            if (addressWithoutCredentials(database) != database)
                throw Exception(QStringLiteral("--user and an address that names a user or password of its own: give one or the other"));
            // The owner is a server role as it is spelt, not a login of the
            // module: it goes to libpq with the address, which no message shows.
            const QChar joint = database.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
            // Percent-encoding keeps an '&', '=' or '@' in the name or password from splitting the
            // query. A password "a&b" goes as "a%26b".
            database += joint + QStringLiteral("user=") + QString::fromLatin1(QUrl::toPercentEncoding(address.user))
                + QStringLiteral("&password=") + QString::fromLatin1(QUrl::toPercentEncoding(address.password));
        }
    } else {
        if (!QFileInfo(database).isFile()) throw Exception(QStringLiteral("There is no plant file %1").arg(database));
        c = std::make_unique<data::Connection>(sql::sqliteDriverFactory({}));
    }
    c->params().set(QStringLiteral("Database"), database);
    try {
        c->open();
    } catch (const Exception& e) {
        // The server's own words, which name neither the address nor its password.
        throw Exception(QStringLiteral("Cannot open %1: %2").arg(addressWithoutCredentials(address.database), e.message()));
    }
    try {
        // A count on ARVEN.LOGIN_ACCOUNT is the probe for a plant. A database error here means the
        // table is absent, and the connection is closed before throwing.
        fetchAll(*c, QStringLiteral("SELECT COUNT(*) FROM ARVEN.LOGIN_ACCOUNT"));
    } catch (const EDatabaseError&) {
        c->close();
        throw Exception(QStringLiteral("%1 holds no plant").arg(addressWithoutCredentials(address.database)));
    }
    return c;
}

bool serverHasLoginRole(data::Connection& plant, const QString& username)
{
    // On a file connection this is false without any query.
    return pg::isPgConnection(plant) && loginRoleExists(plant, normalName(username));
}

void createLogin(data::Connection& plant, const LoginAccount& login, HashCost cost)
{
    LoginAccount account = login;
    account.username = normalName(login.username);
    checkNewLoginName(account.username);
    // The length check is skipped only for an empty password whose role the server already has,
    // which keeps that role's password. An empty password for any other name is refused.
    if (!(login.password.isEmpty() && serverHasLoginRole(plant, account.username))) checkNewPassword(login.password);
    inOneTransaction(plant, [&] {
        // The duplicate check runs inside the transaction, so a refusal rolls back before addLogin
        // writes anything.
        if (loginExists(plant, account.username)) throw Exception(QStringLiteral("The login %1 already exists").arg(account.username));
        requireCompanies(plant, account.companies);
        addLogin(plant, account, cost);
    });
}

void changeLoginPassword(data::Connection& plant, const QString& username, const QString& password, HashCost cost)
{
    const QString user = normalName(username);
    checkNewPassword(password);
    inOneTransaction(plant, [&] {
        requireLogin(plant, user);
        // A server keeps the password itself, with the login's role.
        if (pg::isPgConnection(plant)) {
            setLoginRolePassword(plant, user, password);
            return;
        }
        // The hash is computed before the UPDATE and only its result is bound.
        const QString hash = hashPassword(password, cost);
        TraceSuspended quiet(plant);
        plant.execSQL(QStringLiteral("UPDATE ARVEN.LOGIN_ACCOUNT SET PASSWORD_HASH = :HASH WHERE USERNAME = :USERNAME"),
                      data::paramsOf({{"USERNAME", user}, {"HASH", hash}}));
    });
}

void changeLoginCompanies(data::Connection& plant, const QString& username, const std::vector<int>& companies)
{
    const QString user = normalName(username);
    inOneTransaction(plant, [&] {
        requireLogin(plant, user);
        requireCompanies(plant, companies);
        writeCompanies(plant, user, companies);
    });
}

void dropLogin(data::Connection& plant, const QString& username)
{
    const QString user = normalName(username);
    inOneTransaction(plant, [&] {
        requireLogin(plant, user);
        // Company rows go first, then the account. ARVEN_RH.FUNCIONARIO rows are left as they are.
        plant.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = :USERNAME"), data::paramsOf({{"USERNAME", user}}));
        plant.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"), data::paramsOf({{"USERNAME", user}}));
        // On a server the role goes too, in the same transaction: the login
        // can no longer connect at all.
        if (pg::isPgConnection(plant)) dropLoginRole(plant, user);
    });
}

std::vector<LoginInfo> listLogins(data::Connection& plant)
{
    std::vector<LoginInfo> logins;
    // The subquery uppercases the employee's USERNAME, so an employee row spelt in any case counts
    // against the stored upper-case login.
    const auto accounts = fetchAll(plant, QStringLiteral(
        "SELECT A.USERNAME, A.NO_INSERT, A.NO_UPDATE, A.NO_DELETE, "
        "(SELECT COUNT(*) FROM ARVEN_RH.FUNCIONARIO F WHERE UPPER(F.USERNAME) = A.USERNAME) "
        "FROM ARVEN.LOGIN_ACCOUNT A ORDER BY A.USERNAME"));
    for (const auto& r : accounts) {
        LoginInfo l;
        l.username = data::valueToString(r[0]);
        // Only a value that converts to exactly 1 sets a restriction; any other value reads as
        // false.
        l.noInsert = data::valueToInteger(r[1]) == 1;
        l.noUpdate = data::valueToInteger(r[2]) == 1;
        l.noDelete = data::valueToInteger(r[3]) == 1;
        l.employee = data::valueToInteger(r[4]) > 0;
        logins.push_back(l);
    }
    // Companies are attached in a second pass. ORDER BY 1, 2 keeps each login's list ascending,
    // and a company row whose name matches no account is ignored.
    for (const auto& r : fetchAll(plant, QStringLiteral("SELECT USERNAME, CODIGO_EMPRESA FROM ARVEN.LOGIN_COMPANY ORDER BY 1, 2"))) {
        const QString user = data::valueToString(r[0]);
        for (LoginInfo& l : logins)
            if (l.username == user) l.companies.push_back(static_cast<int>(data::valueToInteger(r[1])));
    }
    return logins;
}

}  // namespace arven::server
