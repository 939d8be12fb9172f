// INSERT, UPDATE, DELETE. The rewrites made here:
//   DELETE SCHEMA.T WHERE ...          -> DELETE FROM "SCHEMA.T" AS "T" WHERE ...
//   UPDATE SCHEMA.T x SET ...          -> UPDATE "SCHEMA.T" AS "X" SET ...
//   SET x.COL = ...                    -> SET "COL" = ... (SQLite names the target column bare)
//   INSERT INTO T (...) (SELECT ...)   -> INSERT INTO "T" (...) SELECT ...
// The target table keeps its bare name (or its alias) as a qualifier.
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

namespace arven::sql::tr {

namespace {

// Picks the qualifier the target's columns are written against. An explicit alias wins. A two-part
// SCHEMA.T name with no alias yields T, so the statement reads AS "T". A one-part name yields
// empty text, and the callers then write no AS clause.
QString targetAlias(const Name& table, const QString& alias)
{
    if (!alias.isEmpty()) return alias;
    if (table.size() == 2) return table.parts[1];
    return {};
}

}  // namespace

// No scope is pushed here, so a three-part SCHEMA.TABLE.COLUMN in the values or the subquery
// resolves only through enclosing scopes or the fallback in columnRef.
void Emitter::insert(Insert& s)
{
    tr_.kind = StatementKind::Dml;
    QString out = QStringLiteral("INSERT INTO ") + tableName(s.table);
    if (!s.columns.isEmpty()) {
        out += QLatin1String(" (");
        out += quoteIdentList(s.columns);
        out += QLatin1Char(')');
    }
    if (s.select) {
        out += QLatin1Char(' ');
        // The source query is written right after the column list with no parentheses of its own.
        select(*s.select, out);
    } else {
        out += QLatin1String(" VALUES (");
        // Only the first row of values is written. front() needs at least one row whenever there
        // is no subquery.
        std::vector<ExprP>& row = s.values.front();
        // The count check runs only when a column list was given. For example, three columns with
        // two values throws ORA-00947, and three columns with four values throws ORA-00913.
        if (!s.columns.isEmpty() && static_cast<int>(row.size()) != s.columns.size())
            throw EDatabaseError(row.size() < static_cast<size_t>(s.columns.size())
                                     ? QStringLiteral("ORA-00947: not enough values")
                                     : QStringLiteral("ORA-00913: too many values"));
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += QLatin1String(", ");
            expr(*row[i], out);
        }
        out += QLatin1Char(')');
    }
    tr_.sql << out;
}

void Emitter::update(Update& s)
{
    tr_.kind = StatementKind::Dml;
    const QString alias = targetAlias(s.table, s.alias);
    Scope scope;
    // An unaliased SCHEMA.T maps "SCHEMA.T" to T. A SCHEMA.T.COL in SET or WHERE then becomes
    // "T"."COL" through columnRef, matching the AS clause below.
    if (s.alias.isEmpty() && s.table.size() == 2) scope.implicitAlias.insert(s.table.joined(), alias);
    // The scope must be pushed before any expression is written and popped only after WHERE, so
    // that subqueries in SET and WHERE also see it.
    scopes_.push_back(scope);
    QString out = QStringLiteral("UPDATE ") + tableName(s.table);
    if (!alias.isEmpty()) out += QLatin1String(" AS ") + quoteIdent(alias);
    out += QLatin1String(" SET ");
    for (size_t i = 0; i < s.set.size(); ++i) {
        Assignment& a = s.set[i];
        if (i) out += QLatin1String(", ");
        // One target column is named bare; several are written as a parenthesised list, as in (A,
        // B) = (subquery).
        if (a.columns.size() == 1) {
            out += quoteIdent(a.columns[0]) + QLatin1String(" = ");
        } else {
            out += QLatin1Char('(');
            out += quoteIdentList(a.columns);
            out += QLatin1String(") = ");
        }
        expr(*a.value, out);
    }
    if (s.where) {
        out += QLatin1String(" WHERE ");
        expr(*s.where, out);
    }
    scopes_.pop_back();
    tr_.sql << out;
}

void Emitter::remove(Delete& s)
{
    tr_.kind = StatementKind::Dml;
    const QString alias = targetAlias(s.table, s.alias);
    Scope scope;
    // This scope handling is the same as in update(), so a SCHEMA.T.COL in WHERE resolves to the
    // table's bare name.
    if (s.alias.isEmpty() && s.table.size() == 2) scope.implicitAlias.insert(s.table.joined(), alias);
    scopes_.push_back(scope);
    QString out = QStringLiteral("DELETE FROM ") + tableName(s.table);
    if (!alias.isEmpty()) out += QLatin1String(" AS ") + quoteIdent(alias);
    if (s.where) {
        out += QLatin1String(" WHERE ");
        expr(*s.where, out);
    }
    scopes_.pop_back();
    tr_.sql << out;
}

}  // namespace arven::sql::tr
