// A plant's logins as PostgreSQL roles (login_roles.h).
#include "platform/server/login_roles.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"

#include <QThread>

namespace arven::server {

namespace {

// Group of logins that may write; ensureLoginRole leaves each login in exactly one of this group
// and kReadGroup.
const QString kUserGroup = QStringLiteral("arven_user");
// Group of read-only logins, chosen when the caller passes readOnly.
const QString kReadGroup = QStringLiteral("arven_read");

QString roleName(const QString& username)
{
    // Role names are the trimmed, upper-cased username, e.g. " ana " becomes ANA; an empty or
    // all-blank name is refused before any statement runs.
    const QString name = username.trimmed().toUpper();
    if (name.isEmpty()) throw Exception(QStringLiteral("A login needs a name"));
    return name;
}

// Two plants made at once change the same catalogue rows: the loser of a
// race sees the row made (duplicate), or changed under it ("tuple
// concurrently updated"); the statement is simply tried again.
template <typename F>
void retryingRace(F&& statement)
{
    // Each attempt reruns the whole statement. A race error is retried until attempt 5, the sixth
    // try, also fails, and then it propagates; any other error propagates at once.
    for (int attempt = 0;; ++attempt) {
        try {
            statement();
            return;
        } catch (const EDatabaseError& e) {
            const QString m = e.message();
            const bool race = m.contains(QLatin1String("concurrently")) || m.startsWith(QLatin1String("ORA-00001"))
                || m.startsWith(QLatin1String("ORA-00955"));
            if (!race || attempt >= 5) throw;
        }
    }
}

void ensureGroupRoles(data::Connection& c)
{
    // arven_owner is created alongside the two groups but is never granted in this file. Each role
    // is looked up first, so one that already exists costs no CREATE.
    for (const QString& group : {QStringLiteral("arven_owner"), kUserGroup, kReadGroup}) {
        if (!pg::serverQuery(c, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {group}).empty()) continue;
        try {
            // When CREATE fails, the error is swallowed only if a second lookup now finds the
            // role; otherwise the original error is rethrown.
            pg::serverQuery(c, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(group));
        } catch (const EDatabaseError&) {
            // Made meanwhile by another plant's creation.
            if (pg::serverQuery(c, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {group}).empty()) throw;
        }
    }
}

// The existing role's flags, or an empty list when there is none.
QStringList roleFlags(data::Connection& c, const QString& name)
{
    // Column 0 is 't' for a superuser, a CREATEROLE role or one of the three module roles. Column
    // 1 is 't' when the role is a member of arven_user or arven_read. Booleans arrive in
    // PostgreSQL's text form.
    const auto rows = pg::serverQuery(
        c, QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolname IN ('arven_owner', 'arven_user', 'arven_read'), "
                          "EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname IN ('arven_user', 'arven_read') "
                          "AND pg_has_role(r.oid, g.oid, 'MEMBER')) FROM pg_roles r WHERE r.rolname = $1"),
        {name});
    return rows.empty() ? QStringList() : rows.front();
}

void refuseAdministrator(const QString& name, const QStringList& flags)
{
    // An empty list means there is no role yet, so nothing is refused.
    if (!flags.isEmpty() && flags[0] == QLatin1String("t"))
        throw Exception(QStringLiteral("%1 administers the server: it cannot be a login of the module").arg(name));
}

void setPassword(data::Connection& c, const QString& name, const QString& password)
{
    // The verifier is computed once, outside the retry loop, so every retry sends the same
    // verifier.
    const QByteArray verifier = pg::scramVerifier(c, name, password);
    retryingRace([&] {
        // Single quotes in the verifier are doubled so that it stays one SQL string literal. The
        // name goes through quotedIdentifier, which keeps its upper case.
        pg::serverQuery(c, QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'")
                               .arg(pg::quotedIdentifier(name), QString::fromLatin1(verifier).replace(QLatin1Char('\''), QLatin1String("''"))));
    });
}

}  // namespace

bool loginRoleExists(data::Connection& c, const QString& username)
{
    // True for any role of that name, including a group or administrator role, because no flags
    // are checked.
    return !pg::serverQuery(c, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {roleName(username)}).empty();
}

void ensureLoginRole(data::Connection& c, const QString& username, const QString& password, bool readOnly)
{
    const QString name = roleName(username);
    // The groups are made first so that the GRANT below always finds its group.
    ensureGroupRoles(c);
    QStringList flags = roleFlags(c, name);
    // Refusal comes before any change, so an administrator role is left untouched.
    refuseAdministrator(name, flags);
    if (flags.isEmpty()) {
        if (password.isEmpty()) throw Exception(QStringLiteral("A new login needs a password"));
        try {
            pg::serverQuery(c, QStringLiteral("CREATE ROLE %1 LOGIN").arg(pg::quotedIdentifier(name)));
        } catch (const EDatabaseError&) {
            // Made meanwhile by another plant's creation: bring it in line.
            flags = roleFlags(c, name);
            // After a failed CREATE the role is looked up again. If it is still absent, the error
            // is rethrown; if it is present, it is checked for administration as if it had
            // existed.
            if (flags.isEmpty()) throw;
            refuseAdministrator(name, flags);
        }
    }
    // An empty password keeps the existing one. The check above ensures that a new role never
    // reaches this line without a password.
    if (!password.isEmpty()) setPassword(c, name, password);
    const QString role = pg::quotedIdentifier(name);
    const QString member = readOnly ? kReadGroup : kUserGroup;
    const QString other = readOnly ? kUserGroup : kReadGroup;
    // Membership is checked first, so a repeat call grants nothing new.
    retryingRace([&] {
        if (pg::serverQuery(c, QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                              "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = $1 AND u.rolname = $2"),
                            {member, name})
                .empty())
            pg::serverQuery(c, QStringLiteral("GRANT %1 TO %2").arg(member, role));
    });
    // The other group is revoked on every call, so flipping readOnly moves the login from one
    // group to the other.
    retryingRace([&] { pg::serverQuery(c, QStringLiteral("REVOKE %1 FROM %2").arg(other, role)); });
}

void setLoginRolePassword(data::Connection& c, const QString& username, const QString& password)
{
    const QString name = roleName(username);
    if (password.isEmpty()) throw Exception(QStringLiteral("A login needs a password"));
    const QStringList flags = roleFlags(c, name);
    refuseAdministrator(name, flags);
    // Column 1 must be 't': a role outside both groups is refused, even if it can log in.
    if (flags.isEmpty() || flags[1] != QLatin1String("t"))
        throw Exception(QStringLiteral("%1 is not a login of the module").arg(name));
    setPassword(c, name, password);
}

void dropLoginRole(data::Connection& c, const QString& username)
{
    const QString name = roleName(username);
    const QStringList flags = roleFlags(c, name);
    // A missing role is not an error, so a second drop does nothing.
    if (flags.isEmpty()) return;
    refuseAdministrator(name, flags);
    const QString role = pg::quotedIdentifier(name);
    // The groups are revoked before the drop, so a role that DROP keeps has no module rights left.
    retryingRace([&] { pg::serverQuery(c, QStringLiteral("REVOKE arven_user, arven_read FROM %1").arg(role)); });
    // A session that just ended still holds its temporary tables for a
    // moment: wait (briefly) for the login's sessions to be gone.
    for (int i = 0; i < 40; ++i) {
        // Polls at most 40 times with 50 ms between tries, about two seconds in all, then drops
        // anyway.
        if (pg::serverQuery(c, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE usename = $1"), {name}).empty()) break;
        QThread::msleep(50);
    }
    try {
        pg::serverQuery(c, QStringLiteral("DROP ROLE %1").arg(role));
    } catch (const EDatabaseError& e) {
        // A refused DROP becomes an Exception that names the role and carries the server's
        // message; the revocation above is not undone here.
        throw Exception(QStringLiteral("The login %1 was taken out of the module's groups but its role is kept: it still owns "
                                       "objects or holds rights in a database of the server (%2)")
                            .arg(name, e.message()));
    }
}

}  // namespace arven::server
