// ARVEN.PKG_ARVEN and the suite's session routines.
//  SET_EMPRESA(c)       the session's working company (per connection). On a
//                       PostgreSQL server the server keeps it too, where
//                       no client setting reaches (server_functions_pg.cpp),
//                       and the server's Get_Empresa reads it there.
//  Get_Empresa          that company; null until one is set.
//  GET_NO_INSERT/UPDATE/DELETE  the login's restrictions (1 forbids).
//  ARVEN.PERMISSAO_EMPRESA(c)   1 when the login may work for company c, else 0.
//  ARVEN.SET_NLS_PARAMETERS     the suite's language settings of the session.
#include "platform/data/value.h"
#include "platform/pg/pg_conn.h"
#include "platform/server/routines.h"

namespace arven::server::detail {

namespace {

QVariant asNumber(const QVariant& v)
{
    if (data::isNull(v)) return {};
    const double d = data::valueToFloat(v);
    if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qint64>(d);
    return d;
}

sql::ScalarFunction restriction(const char* column)
{
    const QString sql = QStringLiteral("SELECT %1 FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME").arg(QLatin1String(column));
    return [sql](sql::Session& s, const std::vector<QVariant>&) -> QVariant {
        return asNumber(scalar(s, sql, data::paramsOf({{"USERNAME", s.user()}})));
    };
}

}  // namespace

void registerPkgArven(sql::Extensions& ext)
{
    ext.addProcedure(QStringLiteral("ARVEN.PKG_ARVEN.SET_EMPRESA"), [](sql::Session& s, const std::vector<QVariant>& a) {
        const QVariant company = asNumber(arg(a, 0));
        if (dynamic_cast<pg::PgSession*>(&s))
            s.query(QStringLiteral("SELECT ARVEN.PKG_ARVEN.SET_EMPRESA(:EMPRESA) FROM DUAL"), data::paramsOf({{"EMPRESA", company}}));
        s.setVariable(QStringLiteral("EMPRESA"), company);
    });
    ext.addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_EMPRESA"),
                    {[](sql::Session& s, const std::vector<QVariant>&) { return s.variable(QStringLiteral("EMPRESA")); }, 0, false});
    ext.addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_INSERT"), {restriction("NO_INSERT"), 0, false});
    ext.addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_UPDATE"), {restriction("NO_UPDATE"), 0, false});
    ext.addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_NO_DELETE"), {restriction("NO_DELETE"), 0, false});
    ext.addFunction(QStringLiteral("ARVEN.PERMISSAO_EMPRESA"),
                    {[](sql::Session& s, const std::vector<QVariant>& a) -> QVariant {
                         if (data::isNull(arg(a, 0))) return qint64(0);
                         const QVariant n = scalar(s,
                             QStringLiteral("SELECT COUNT(*) FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = :USERNAME AND CODIGO_EMPRESA = :EMPRESA"),
                             data::paramsOf({{"USERNAME", s.user()}, {"EMPRESA", data::valueToFloat(arg(a, 0))}}));
                         return qint64(data::valueToInteger(n) > 0 ? 1 : 0);
                     }, 1, false});
    ext.addProcedure(QStringLiteral("ARVEN.SET_NLS_PARAMETERS"), [](sql::Session& s, const std::vector<QVariant>&) {
        s.setVariable(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("DD/MM/YYYY"));
        s.setVariable(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(",."));
        s.setVariable(QStringLiteral("NLS_LANGUAGE"), QStringLiteral("BRAZILIAN PORTUGUESE"));
    });
}

}  // namespace arven::server::detail
