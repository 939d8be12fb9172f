// What only the PostgreSQL target writes differently. The rewrites made here:
//   SCHEMA.TABLE            -> "SCHEMA"."TABLE" (the suite's schemas are real
//                              schemas on the server)
//   a global temporary table -> pg_temp."SCHEMA.TABLE" (each session's own copy,
//                              made by the driver when the session opens)
//   NUMBER(p,s), NUMBER     -> NUMERIC(p,s), NUMERIC
//   VARCHAR2(n), CHAR(n)    -> VARCHAR(n), CHAR(n)
//   DATE, TIMESTAMP         -> TIMESTAMP(0) (Oracle's DATE holds seconds)
//   CLOB, LONG / BLOB, RAW  -> TEXT / BYTEA
//   FLOAT, BINARY_DOUBLE    -> DOUBLE PRECISION
//   seq.NEXTVAL / CURRVAL   -> nextval('"S"."Q"') / currval('"S"."Q"')
//   SYSDATE                 -> the statement's server clock, bound by the driver
//                              under kSysdateBind (its own clock, or the
//                              server's clock, to the second, when it has none);
//                              in DDL (defaults, views) ora_sysdate() on the server
//   FROM (SELECT ...)       -> an alias is added when the text has none
// A correlated aggregate subquery of a select list becomes a LATERAL join:
// tr_scalar_lateral.cpp.
// Everything else the two targets share: the same emitter writes both, and
// the Oracle semantics SQLite gets from its ora_* functions come on the
// server from SQL functions of the same names (platform/pg/pg_runtime.cpp).
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

#include <QRegularExpression>

namespace arven::sql::tr {

QString Emitter::pgTableName(const Name& n) const
{
    if (n.size() == 1) return quoteIdent(n.parts[0]);
    const QString full = n.parts[0] + QLatin1Char('.') + n.parts[1];
    if (cat_.isTemporaryTable(full)) return QStringLiteral("pg_temp.") + quoteIdent(full);
    return quoteIdent(n.parts[0]) + QLatin1Char('.') + quoteIdent(n.parts[1]);
}

QString Emitter::pgType(const QString& t) const
{
    static const QRegularExpression shape(QStringLiteral(R"(^([A-Z0-9_ ]+?)\s*(?:\((.*)\))?$)"));
    const auto m = shape.match(t);
    const QString base = m.hasMatch() ? m.captured(1) : t;
    const QString args = m.hasMatch() && m.hasCaptured(2) ? QLatin1Char('(') + m.captured(2) + QLatin1Char(')') : QString();
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL"))
        return QStringLiteral("NUMERIC") + (args == QLatin1String("(38)") ? QString() : args);
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT"))
        return QStringLiteral("NUMERIC(38)");
    if (base == QLatin1String("FLOAT") || base == QLatin1String("BINARY_DOUBLE") || base == QLatin1String("BINARY_FLOAT")
        || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE PRECISION"))
        return QStringLiteral("DOUBLE PRECISION");
    if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR2"))
        return QStringLiteral("VARCHAR") + args;
    if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER"))
        return QStringLiteral("CHAR") + args;
    if (base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP")) return QStringLiteral("TIMESTAMP(0)");
    if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("LONG"))
        return QStringLiteral("TEXT");
    if (base == QLatin1String("BLOB") || base == QLatin1String("RAW") || base == QLatin1String("LONG RAW"))
        return QStringLiteral("BYTEA");
    return t;
}

QString Emitter::pgSequence(const Name& n) const
{
    QStringList parts;
    for (const QString& p : n.parts) parts << quoteIdent(p);
    return quoteString(parts.join(QLatin1Char('.')));
}

QString Emitter::pgSysdate()
{
    // DDL takes no binds: a default or a view reads the session's clock
    // setting (the driver keeps it when it has its own clock) or the server's.
    if (tr_.kind == StatementKind::Ddl) return QStringLiteral("ora_sysdate()");
    return QStringLiteral("coalesce(CAST(%1 AS TIMESTAMP(0)), CAST(date_trunc('second', statement_timestamp()) AS TIMESTAMP(0)))").arg(bind(QLatin1String(kSysdateBind)));
}

QString Emitter::derivedAlias() { return QStringLiteral("\"ORA$D%1\"").arg(++derived_); }

}  // namespace arven::sql::tr
