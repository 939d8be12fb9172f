// Correlated aggregate subqueries in a select list, on PostgreSQL. The rewrite:
//   SELECT (SELECT COUNT(*) FROM T X WHERE X.K = R.K) AS N, ... FROM R ... WHERE ...
//   -> SELECT "ORA$D1"."V" AS "N", ... FROM R ... CROSS JOIN LATERAL
//      (SELECT count(*) AS "COUNT(*)" FROM T AS "X" WHERE "X"."K" = "R"."K") AS "ORA$D1" ("V") WHERE ...
// The server runs a scalar subquery of the select list once per row and keeps
// no result between rows (Oracle did), so the animal list of a lot counted the
// lot's animals once per animal. A LATERAL join it can memoize by the outer
// columns the subquery reads: one count per lot.
// Only where nothing can change: the subquery is one query block whose one
// item is an aggregate call (no GROUP BY, HAVING, ROWNUM, ORDER BY or set
// operator, so it always yields exactly one row and the join neither repeats
// nor drops rows), that reads a column of an outer table by its qualifier
// (an uncorrelated one the server already runs once) and whose aggregate's own
// arguments read none (those would aggregate the outer query). The outer block
// must have a FROM, no grouping or aggregate of its own (the item would then
// have to be grouped) and no bare * (it would show the join's column). The
// joined subquery goes after the whole FROM, so it sees every table, also
// those the (+) conditions made LEFT JOINs: a row without partner gives the
// aggregate NULL keys, as the subquery had. The item keeps its place, its name
// and its value type; the same subquery written again in the block's ORDER BY
// becomes the same column (with DISTINCT the server sorts only by the select
// list). SQLite keeps the subquery.
#include "platform/sql/tr_emit.h"

#include <algorithm>

namespace arven::sql::tr {

namespace {

// The names that qualify columns of the tables of one FROM list.
void fromNames(const TableRef& r, QSet<QString>& names)
{
    if (r.k == TableRef::K::Join) {
        fromNames(*r.left, names);
        fromNames(*r.right, names);
        return;
    }
    if (!r.alias.isEmpty()) names.insert(r.alias);
    if (r.k == TableRef::K::Table) {
        names.insert(r.table.last());
        names.insert(r.table.joined());
    }
}

// Whether a select reads a column through a qualifier none of its own FROM
// lists (nor those of the selects inside it) names: a column of an outer query.
class OuterReads {
public:
    bool select(const Select& s)
    {
        for (const WithItem& w : s.with)
            if (select(*w.select)) return true;
        for (const SelectTerm& t : s.terms) {
            if (t.paren && select(*t.paren)) return true;
            if (t.block && block(*t.block)) return true;
        }
        for (const OrderItem& o : s.orderBy)
            if (expr(*o.expr)) return true;
        return false;
    }

    bool block(const QueryBlock& q)
    {
        QSet<QString> names;
        for (const TableRefP& r : q.from) fromNames(*r, names);
        scopes_.push_back(names);
        bool found = false;
        for (const TableRefP& r : q.from) found = found || from(*r);
        for (const SelectItem& it : q.items) found = found || (it.expr->k != Expr::K::Star && expr(*it.expr));
        found = found || (q.where && expr(*q.where));
        for (const ExprP& g : q.groupBy) found = found || expr(*g);
        found = found || (q.having && expr(*q.having));
        scopes_.pop_back();
        return found;
    }

    bool expr(const Expr& e)
    {
        if (e.k == Expr::K::Name && e.name.size() >= 2) {
            const QString q = e.name.size() == 3 ? e.name.parts[0] + QLatin1Char('.') + e.name.parts[1]
                                                 : e.name.parts[0];
            bool inner = false;
            for (const QSet<QString>& s : scopes_) inner = inner || s.contains(q);
            if (!inner) return true;
        }
        for (const ExprP& a : e.args)
            if (a && expr(*a)) return true;
        if (e.sub && select(*e.sub)) return true;
        if (e.over) {
            for (const ExprP& p : e.over->partitionBy)
                if (expr(*p)) return true;
            for (const OrderItem& o : e.over->orderBy)
                if (expr(*o.expr)) return true;
        }
        return false;
    }

    // Reads by the expression of the innermost block (the aggregate's arguments).
    bool exprIn(const QueryBlock& q, const Expr& e)
    {
        QSet<QString> names;
        for (const TableRefP& r : q.from) fromNames(*r, names);
        scopes_.push_back(names);
        const bool found = expr(e);
        scopes_.pop_back();
        return found;
    }

private:
    bool from(const TableRef& r)
    {
        if (r.k == TableRef::K::Join) return from(*r.left) || from(*r.right) || (r.on && expr(*r.on));
        return r.k == TableRef::K::Subquery && select(*r.sub);
    }

    std::vector<QSet<QString>> scopes_;
};

// The subquery's one block when it is a single aggregate call that always
// yields one row and reads a column of an outer query; null otherwise.
const QueryBlock* singleAggregate(const Select& s)
{
    if (!s.with.empty() || s.terms.size() != 1 || !s.terms[0].block || !s.orderBy.empty()) return nullptr;
    const QueryBlock& q = *s.terms[0].block;
    if (q.items.size() != 1 || !q.groupBy.empty() || q.having || q.from.empty()) return nullptr;
    if (q.where && hasRownum(*q.where)) return nullptr;
    const Expr& item = *q.items[0].expr;
    if (item.k != Expr::K::Func || item.over || item.name.size() != 1 || !isAggregateName(item.text)) return nullptr;
    OuterReads reads;
    if (!reads.block(q)) return nullptr;
    for (const ExprP& a : item.args)
        if (a && OuterReads().exprIn(q, *a)) return nullptr;
    return &q;
}

}  // namespace

void Emitter::planScalarLaterals(QueryBlock& q, bool hasFrom, const std::vector<OrderItem>* orderBy)
{
    scalarLaterals_.clear();
    if (!pg() || !hasFrom || !q.groupBy.empty() || q.having) return;
    for (const SelectItem& it : q.items) {
        const Expr& x = *it.expr;
        if (x.k == Expr::K::Star ? x.name.empty() : containsAggregate(x)) return;  // a bare * would show the joins
    }
    for (SelectItem& it : q.items) {
        Expr& x = *it.expr;
        if (x.k != Expr::K::Subquery || !x.sub || !singleAggregate(*x.sub)) continue;
        ScalarLateral l{&x, derivedAlias(), {}};
        // DISTINCT sorts by the select list only: the ORDER BY must name the same column.
        const QString text = oracleName(x.tokBegin, x.tokEnd);
        if (orderBy)
            for (const OrderItem& o : *orderBy)
                if (o.expr->k == Expr::K::Subquery && oracleName(o.expr->tokBegin, o.expr->tokEnd) == text)
                    l.orderedBy.push_back(o.expr.get());
        scalarLaterals_.push_back(std::move(l));
    }
}

bool Emitter::scalarLateralColumn(const Expr& e, QString& out) const
{
    for (const ScalarLateral& l : scalarLaterals_)
        if (l.item == &e || std::find(l.orderedBy.begin(), l.orderedBy.end(), &e) != l.orderedBy.end()) {
            out += l.alias + QLatin1String(".\"V\"");
            return true;
        }
    return false;
}

void Emitter::scalarLateralJoins(QString& out)
{
    // A copy: the blocks of each subquery set the list aside for their own.
    const std::vector<ScalarLateral> laterals = scalarLaterals_;
    for (const ScalarLateral& l : laterals) {
        out += QLatin1String(" CROSS JOIN LATERAL (");
        select(*l.item->sub, out);
        out += QLatin1String(") AS ") + l.alias + QLatin1String(" (\"V\")");
    }
}

}  // namespace arven::sql::tr
