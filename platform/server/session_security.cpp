// The login and the role. On the file a session opens only for a stored
// login whose password matches its salted hash, and SET ROLE ... IDENTIFIED
// BY enables a role only with the password whose hash is stored for it. On a
// PostgreSQL server the server itself authenticated the login (its role's
// SCRAM password): the session opens when the plant lists that login, and
// SET ROLE succeeds for a member of the module's groups. Messages never
// carry a password or a hash.
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/password_hash.h"
#include "platform/server/routines.h"
#include "platform/server/suite_extensions.h"

#include <QRegularExpression>

namespace arven::server::detail {

namespace {

// A hash no password matches, with the cost of the plant's stored hashes:
// the parameters of one of them (Argon2id's "$argon2id$v=19$m=..,t=..,p=..$"
// head) with a salt and hash of our own; the cost of a new hash when the
// plant holds none.
QString standInHash(sql::Session& s)
{
    static const QString kSaltAndHash =
        QStringLiteral("$c3RhbmQtaW4tc2FsdC0wMQ$c3RhbmQtaW4taGFzaC1vZi10aGlydHktdHdvLWJ5dGU");
    QString stored;
    try {
        stored = data::valueToString(scalar(s, QStringLiteral("SELECT MIN(PASSWORD_HASH) FROM ARVEN.LOGIN_ACCOUNT")));
    } catch (const EDatabaseError&) {
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() == 6 && parts[1] == QLatin1String("argon2id"))
        return QStringLiteral("$%1$%2$%3").arg(parts[1], parts[2], parts[3]) + kSaltAndHash;
    static const QString fresh = hashPassword(QStringLiteral("stand-in"));
    return fresh;
}

// The server logged the role in; this plant must know it as a login. No
// hash is read: there is none here.
void admitServerLogin(sql::Session& s)
{
    const QString user = pg::sessionUser(s);
    QVariant listed;
    try {
        listed = scalar(s, QStringLiteral("SELECT COUNT(*) FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"),
                        data::paramsOf({{"USERNAME", user}}));
    } catch (const EDatabaseError&) {
        throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    }
    if (listed.toInt() != 1) throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    s.setUser(user);
    s.setVariable(QStringLiteral("EMPRESA"), QVariant());
}

void authenticate(sql::Session& s, const data::ConnectionParams& cp)
{
    if (pg::isPgSession(s)) {
        admitServerLogin(s);
        return;
    }
    const QString user = cp.value(QStringLiteral("User_Name")).trimmed().toUpper();
    const QString password = cp.value(QStringLiteral("Password"));
    if (user.isEmpty() || password.isEmpty()) throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    QVariant hash;
    try {
        hash = scalar(s, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"),
                      data::paramsOf({{"USERNAME", user}}));
    } catch (const EDatabaseError&) {
        // Not a suite database (no logins at all): the same answer as a bad login.
        throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    }
    // Unknown user and wrong password give the same answer, after the same
    // time: an unknown login verifies the password against a hash of the
    // plant's own cost, so the time taken does not tell which logins exist.
    if (data::isNull(hash)) {
        verifyPassword(standInHash(s), password);
        throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    }
    if (!verifyPassword(hash.toString(), password)) throw EDatabaseError(QString::fromLatin1(kLogonDenied));
    s.setUser(user);
    s.setVariable(QStringLiteral("EMPRESA"), QVariant());
}

// Splits "SET ROLE A IDENTIFIED BY x" into words; a quoted password keeps
// its spelling without the quotes.
QStringList words(const QString& statement)
{
    QString t = statement.trimmed();
    while (t.endsWith(QLatin1Char(';'))) t.chop(1);
    return t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool setRole(sql::Session& s, const QString& statement)
{
    const QStringList w = words(statement);
    if (w.size() < 3 || w[0].compare(QLatin1String("SET"), Qt::CaseInsensitive) != 0
        || w[1].compare(QLatin1String("ROLE"), Qt::CaseInsensitive) != 0)
        return false;
    const QString role = w[2].toUpper();
    if (role == QLatin1String("NONE")) {
        s.setVariable(QStringLiteral("ROLE"), QVariant());
        return true;
    }
    QString password;
    if (w.size() == 5 && w[3].compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) == 0
        && w[4].compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) {
        password.clear();  // "IDENTIFIED BY" with nothing after it
    } else if (w.size() == 6 && w[3].compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) == 0
               && w[4].compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) {
        password = w[5];
        if (password.size() >= 2 && password.startsWith(QLatin1Char('"')) && password.endsWith(QLatin1Char('"')))
            password = password.mid(1, password.size() - 2);
    } else if (w.size() != 3) {
        throw EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended"));
    }
    if (pg::isPgSession(s)) {
        // The server's groups are the module's role: a member may enable it,
        // whatever password the statement names.
        if (role != QLatin1String("ARVEN_USER") || !pg::sessionInModuleGroup(s))
            throw EDatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
        s.setVariable(QStringLiteral("ROLE"), role);
        return true;
    }
    const QVariant hash = scalar(s, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.ROLE_PASSWORD WHERE ROLE_NAME = :ROLE_NAME"),
                                 data::paramsOf({{"ROLE_NAME", role}}));
    if (data::isNull(hash))
        throw EDatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
    if (password.isEmpty() || !verifyPassword(hash.toString(), password))
        throw EDatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
    s.setVariable(QStringLiteral("ROLE"), role);
    return true;
}

}  // namespace

void registerSessionSecurity(sql::Extensions& ext)
{
    ext.addOpenHook(authenticate);
    ext.addCommandHandler(setRole);
}

}  // namespace arven::server::detail
