// Queries. The rewrites made here:
//   SCHEMA.TABLE            -> "SCHEMA.TABLE" AS "TABLE" (one SQLite name; the
//                              bare table name stays usable as a qualifier)
//   FROM DUAL               -> no FROM clause (SELECT * FROM DUAL -> 'X' AS "DUMMY")
//   select-list items       -> every item gets an explicit AS "NAME": the alias
//                              (upper case unless quoted), the column's name, or
//                              Oracle's name for an expression (its text without
//                              blanks, in upper case)
//   ORDER BY x [DESC]       -> ... NULLS LAST / NULLS FIRST (Oracle's default)
//   MINUS                   -> EXCEPT
//   (SELECT ...) UNION ...  -> SELECT * FROM (SELECT ...) UNION ...
//   FROM (SELECT ...)       -> kept; the alias is optional in both dialects
//   FOR UPDATE              -> dropped (one writer at a time in SQLite)
//   FROM a, b               -> FROM a CROSS JOIN b on PostgreSQL (a later
//                              LEFT JOIN's ON may name a)
// A correlated aggregate subquery of a select list becomes a LATERAL join on
// PostgreSQL: tr_scalar_lateral.cpp.
// Where a ROWNUM limit goes in the block is tr_rownum.cpp's part.
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

namespace arven::sql::tr {

namespace {

// Only an unquoted DUAL, or SYS.DUAL with an unquoted table part, counts. A quoted "DUAL" is
// handled as an ordinary table.
bool isDual(const TableRef& r)
{
    if (r.k != TableRef::K::Table) return false;
    const Name& n = r.table;
    if (n.size() == 1) return !n.quoted[0] && n.parts[0] == QLatin1String("DUAL");
    return n.size() == 2 && !n.quoted[1] && n.parts[1] == QLatin1String("DUAL") && n.parts[0] == QLatin1String("SYS");
}

}  // namespace

// Converts a token index into the token's character offset and reports it 1-based, so a token at
// offset 14 reads "(at position 15)". An index outside the token list reports position 1. It
// always throws EDatabaseError.
void Emitter::fail(const QString& message, int tokIndex) const
{
    int pos = 0;
    if (tokIndex >= 0 && tokIndex < static_cast<int>(toks_.size())) pos = toks_[tokIndex].pos;
    throw EDatabaseError(QStringLiteral("%1 (at position %2)").arg(message).arg(pos + 1));
}

// On SQLite a schema-qualified name becomes one quoted identifier, "SCHEMA.TABLE". PostgreSQL
// keeps real schemas and temporary tables through pgTableName.
QString Emitter::tableName(const Name& n) const
{
    if (pg()) return pgTableName(n);
    if (n.size() == 1) return quoteIdent(n.parts[0]);
    return quoteIdent(n.parts[0] + QLatin1Char('.') + n.parts[1]);
}

// Rebuilds Oracle's implicit column name by joining the tokens in [b, e) without blanks. Words and
// operators go in upper case, quoted identifiers as written, strings re-quoted in upper case, and
// binds with their colon. For example, the tokens count ( * ) give "COUNT(*)". The result also
// matches ORDER BY text against select items, so both sides must come from this method.
QString Emitter::oracleName(int b, int e) const
{
    QString s;
    for (int i = b; i < e && i < static_cast<int>(toks_.size()); ++i) {
        const Token& t = toks_[i];
        switch (t.kind) {
        case TokKind::Word: s += t.upper; break;
        case TokKind::QuotedIdent: s += t.text; break;
        case TokKind::String: s += quoteString(t.text.toUpper()); break;
        case TokKind::Number: s += t.text.toUpper(); break;
        case TokKind::Bind: s += QLatin1Char(':') + t.text.toUpper(); break;
        case TokKind::Op: s += t.upper; break;
        case TokKind::End: break;
        }
    }
    return s;
}

// A nulls value of 0 means unset, 1 means FIRST and 2 means LAST. Unset follows Oracle: NULLS
// FIRST for DESC, NULLS LAST otherwise. The order is written out in both dialects because SQLite
// and PostgreSQL differ in their defaults.
void Emitter::orderList(std::vector<OrderItem>& items, QString& out)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += QLatin1String(", ");
        if (!scalarLateralColumn(*items[i].expr, out)) expr(*items[i].expr, out);
        if (items[i].desc) out += QLatin1String(" DESC");
        const int nulls = items[i].nulls ? items[i].nulls : (items[i].desc ? 1 : 2);
        out += nulls == 1 ? QLatin1String(" NULLS FIRST") : QLatin1String(" NULLS LAST");
    }
}

void Emitter::select(Select& s, QString& out)
{
    if (!s.with.empty()) {
        out += QLatin1String("WITH ");
        for (size_t i = 0; i < s.with.size(); ++i) {
            WithItem& w = s.with[i];
            if (i) out += QLatin1String(", ");
            out += quoteIdent(w.name.parts[0]);
            if (!w.columns.isEmpty()) {
                out += QLatin1String(" (");
                out += quoteIdentList(w.columns);
                out += QLatin1Char(')');
            }
            out += QLatin1String(" AS (");
            select(*w.select, out);
            out += QLatin1Char(')');
        }
        out += QLatin1Char(' ');
    }
    const bool compound = s.terms.size() > 1;
    bool orderDone = false;
    for (size_t i = 0; i < s.terms.size(); ++i) {
        SelectTerm& t = s.terms[i];
        if (i) out += QLatin1Char(' ') + (t.op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : t.op) + QLatin1Char(' ');
        if (t.paren) {
            // A parenthesized term needs a SELECT * FROM wrapper before a set operator or an ORDER
            // BY can follow it. PostgreSQL also demands an alias for the derived table.
            if (compound || !s.orderBy.empty()) {
                out += QLatin1String("SELECT * FROM (");
                select(*t.paren, out);
                out += QLatin1Char(')');
                if (pg()) out += QLatin1String(" AS ") + derivedAlias();
            } else {
                select(*t.paren, out);
            }
        } else {
            // A single block receives the ORDER BY itself, so a ROWNUM limit can be placed before
            // or after the sort. In a compound, each branch gets none and the ORDER BY is written
            // once after all branches.
            block(*t.block, out, compound ? nullptr : &s.orderBy, compound);
            if (!compound) orderDone = true;
        }
    }
    // This is reached for compounds and for a lone parenthesized term, where no block took the
    // ORDER BY.
    if (!orderDone && !s.orderBy.empty()) {
        out += QLatin1String(" ORDER BY ");
        orderList(s.orderBy, out);
    }
}

// Works in two passes, so an implicit alias never takes a name written anywhere in the FROM list.
// The implicit alias is stored on the TableRef, so fromItem writes AS "T". implicitAlias lets a
// later SCHEMA.T.* find it. With FROM A.T, B.T, only A.T gets the alias T, and B.T keeps its full
// name.
void Emitter::registerScope(std::vector<TableRefP>& from, Scope& scope, QSet<QString>& used)
{
    // First the names written, then the implicit aliases of schema tables.
    std::vector<TableRef*> tables;
    std::function<void(TableRef&)> walk = [&](TableRef& r) {
        if (r.k == TableRef::K::Join) {
            walk(*r.left);
            walk(*r.right);
            return;
        }
        // Names are compared in upper case, so an alias t blocks the implicit alias T.
        if (!r.alias.isEmpty()) used.insert(r.alias.toUpper());
        else if (r.k == TableRef::K::Table && r.table.size() == 1) used.insert(r.table.parts[0].toUpper());
        if (r.k == TableRef::K::Table && r.table.size() == 2 && r.alias.isEmpty() && !isDual(r)) tables.push_back(&r);
    };
    for (TableRefP& r : from) walk(*r);
    for (TableRef* r : tables) {
        const QString bare = r->table.parts[1];
        if (used.contains(bare.toUpper())) continue;
        used.insert(bare.toUpper());
        r->alias = bare;
        r->aliasQuoted = r->table.quoted[1];
        scope.implicitAlias.insert(r->table.parts[0] + QLatin1Char('.') + r->table.parts[1], bare);
    }
}

// A join writes its ON or USING and returns, because the join itself carries no alias. Tables and
// subqueries fall through to the alias line.
void Emitter::fromItem(TableRef& r, QString& out, Scope& scope, QSet<QString>& used)
{
    switch (r.k) {
    case TableRef::K::Table:
        // A DUAL that reaches here is nested in a join, because block filters out DUAL at the top
        // level of FROM.
        if (isDual(r)) fail(QStringLiteral("ORA-03001: unimplemented feature: DUAL inside a join"), r.tokBegin);
        out += tableName(r.table);
        break;
    case TableRef::K::Subquery:
        out += QLatin1Char('(');
        select(*r.sub, out);
        out += QLatin1Char(')');
        if (pg() && r.alias.isEmpty()) out += QLatin1String(" AS ") + derivedAlias();
        break;
    case TableRef::K::Join:
        fromItem(*r.left, out, scope, used);
        out += QLatin1Char(' ') + r.joinType + QLatin1Char(' ');
        fromItem(*r.right, out, scope, used);
        if (r.on) {
            out += QLatin1String(" ON ");
            expr(*r.on, out);
        } else if (!r.usingCols.isEmpty()) {
            out += QLatin1String(" USING (");
            out += quoteIdentList(r.usingCols);
            out += QLatin1Char(')');
        }
        return;
    }
    if (!r.alias.isEmpty()) out += QLatin1String(" AS ") + quoteIdent(r.alias);
}

void Emitter::selectItems(QueryBlock& q, QString& out, bool fromDualOnly)
{
    for (size_t i = 0; i < q.items.size(); ++i) {
        SelectItem& it = q.items[i];
        if (i) out += QLatin1String(", ");
        Expr& x = *it.expr;
        if (x.k == Expr::K::Star) {
            if (x.name.empty()) {
                out += fromDualOnly ? QStringLiteral("'X' AS \"DUMMY\"") : QStringLiteral("*");
            } else if (x.name.size() == 1) {
                out += quoteIdent(x.name.parts[0]) + QLatin1String(".*");
            } else if (x.name.size() == 2) {
                const QString full = x.name.parts[0] + QLatin1Char('.') + x.name.parts[1];
                // The innermost scope that gave this schema table an implicit alias wins, so A.T.*
                // becomes "T".*. Without one, the full table name stays.
                QString q = pg() ? pgTableName(x.name) : quoteIdent(full);
                for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
                    auto f = s->implicitAlias.constFind(full);
                    if (f != s->implicitAlias.cend()) {
                        q = quoteIdent(f.value());
                        break;
                    }
                }
                out += q + QLatin1String(".*");
            } else {
                fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(x.name.joined()), x.tokBegin);
            }
            // Oracle allows no alias after a star.
            if (!it.alias.isEmpty()) fail(QStringLiteral("ORA-00923: FROM keyword not found where expected"), it.tokEnd);
            continue;
        }
        // rownumColumn accepts ROWNUM only while this counter is positive. block resets it to 0,
        // so a subquery inside the item does not inherit the permission.
        ++rownumAllowed_;
        const ValueType t = scalarLateralColumn(x, out) ? ValueType::Unknown : expr(x, out);
        --rownumAllowed_;
        QString name = it.alias;
        if (name.isEmpty()) {
            if (x.k == Expr::K::Name && x.name.size() <= 3) name = x.name.last();
            else name = oracleName(it.tokBegin, it.tokEnd);
        }
        out += QLatin1String(" AS ") + quoteIdent(name);
        // The first type recorded for a name is kept. A lateral column reports Unknown and records
        // nothing.
        if (t != ValueType::Unknown && !tr_.columnTypes.contains(name)) tr_.columnTypes.insert(name, t);
    }
}

void Emitter::block(QueryBlock& q, QString& out, std::vector<OrderItem>* orderBy, bool inCompound)
{
    // Per-block state is saved and cleared here and restored at the end. A nested block emitted in
    // the middle of this one then leaves the enclosing block's ROWNUM permission, NEXTVAL set and
    // lateral list as they were.
    const int savedRownum = rownumAllowed_;
    rownumAllowed_ = 0;
    const QSet<QString> savedNextval = nextvalSeen_;
    nextvalSeen_.clear();
    convertOuterJoins(q);
    // Outer joins are converted first. planRownum then removes the ROWNUM conjuncts from q.where,
    // so the WHERE written below holds only the rest.
    const RownumPlan rownum = planRownum(q, orderBy, inCompound);

    // The scope must be registered before selectItems runs, because qualified stars look up the
    // implicit aliases it assigns.
    scopes_.push_back({});
    QSet<QString> used;
    registerScope(q.from, scopes_.back(), used);

    std::vector<TableRef*> items;
    for (TableRefP& r : q.from)
        if (!isDual(*r)) items.push_back(r.get());
    const bool fromDualOnly = items.empty();
    // An enclosing block's laterals are set aside, so this block plans only its own.
    std::vector<ScalarLateral> outerLaterals = std::move(scalarLaterals_);
    planScalarLaterals(q, !fromDualOnly, orderBy);

    openRownum(rownum, out);
    out += QLatin1String("SELECT ");
    if (q.distinct) out += QLatin1String("DISTINCT ");
    selectItems(q, out, fromDualOnly);

    // For an aggregated ROWNUM plan, limitedFrom writes FROM and WHERE itself inside the limited
    // subquery. The laterals then follow that subquery.
    if (!limitedFrom(rownum, q, items, used, out)) {
        if (!items.empty()) {
            out += QLatin1String(" FROM ");
            for (size_t i = 0; i < items.size(); ++i) {
                // PostgreSQL lets a JOIN's ON see only the items joined before
                // it, not those of a comma list: CROSS JOIN is the same product.
                if (i) out += pg() ? QLatin1String(" CROSS JOIN ") : QLatin1String(", ");
                fromItem(*items[i], out, scopes_.back(), used);
            }
            // The laterals go after the whole FROM list, so each one sees every table, including
            // those joined by LEFT JOIN.
            scalarLateralJoins(out);
        }
        if (q.where) {
            out += QLatin1String(" WHERE ");
            expr(*q.where, out);
        }
    } else {
        scalarLateralJoins(out);
    }
    if (!q.groupBy.empty()) {
        out += QLatin1String(" GROUP BY ");
        for (size_t i = 0; i < q.groupBy.size(); ++i) {
            if (i) out += QLatin1String(", ");
            expr(*q.groupBy[i], out);
        }
    }
    if (q.having) {
        out += QLatin1String(" HAVING ");
        expr(*q.having, out);
    }
    // When the plan sorts outside, closeRownum writes the ORDER BY after the limit instead of
    // here.
    if (orderBy && !orderBy->empty() && !rownum.sortsOutside()) {
        out += QLatin1String(" ORDER BY ");
        orderList(*orderBy, out);
    }
    // Appends the LIMIT, or closes the wrapping that openRownum opened before SELECT.
    closeRownum(rownum, q, orderBy, out);
    scopes_.pop_back();
    rownumAllowed_ = savedRownum;
    nextvalSeen_ = savedNextval;
    scalarLaterals_ = std::move(outerLaterals);
}

}  // namespace arven::sql::tr
