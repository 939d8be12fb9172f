/*
 * Builds the one shared set of engine extensions (login check, SET ROLE, stored routines) and the
 * driver factory that gives it to either engine, plus the argument, single-value and refusal
 * helpers the routines use.
 */
#include "platform/server/suite_extensions.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/routines.h"
#include "platform/sqlite/sqlite_driver.h"

namespace arven::server {

std::shared_ptr<const sql::Extensions> suiteExtensions()
{
    // Built once on the first call; every later caller gets the same immutable set.
    static const std::shared_ptr<const sql::Extensions> ext = [] {
        auto e = std::make_shared<sql::Extensions>();
        detail::registerSessionSecurity(*e);
        detail::registerPkgArven(*e);
        detail::registerPkgLoteAbate(*e);
        detail::registerSlaughterSequence(*e);
        detail::registerClassification(*e);
        detail::registerPkgHistoricoAnomalia(*e);
        detail::registerPkgLayoutExp(*e);
        detail::registerFileRights(*e);
        return std::shared_ptr<const sql::Extensions>(std::move(e));
    }();
    return ext;
}

data::Connection::DriverFactory suiteDriverFactory(std::function<QDateTime()> clock)
{
    // The database's name chooses the engine: a postgresql:// address is a
    // plant's server, anything else the embedded file.
    sql::SqliteOptions options;
    options.extensions = suiteExtensions();
    options.clock = clock;
    pg::PgOptions pgOptions;
    pgOptions.extensions = options.extensions;
    pgOptions.clock = std::move(clock);
    // The factory captures both option sets by value and picks the engine anew for each call, from
    // that call's Database parameter.
    return [options, pgOptions](const data::ConnectionParams& params) {
        if (pg::isPostgresAddress(params.value(QStringLiteral("Database")))) return pg::makePgDriver(pgOptions);
        return sql::makeSqliteDriver(options);
    };
}

namespace detail {

QVariant arg(const std::vector<QVariant>& args, size_t i)
{
    // A missing trailing argument reads as null instead of failing.
    return i < args.size() ? args[i] : QVariant();
}

QVariant scalar(sql::Session& s, const QString& sql, const data::Params& p)
{
    const sql::ResultSet rs = s.query(sql, p);
    // No row, or a row without columns, gives null; rows after the first are ignored.
    if (rs.rows.empty() || rs.rows.front().empty()) return {};
    return rs.rows.front().front();
}

void refuse(const QString& message)
{
    throw EDatabaseError(message);
}

}  // namespace detail
}  // namespace arven::server
