// Oracle's outer-join operator. The rewrite made here:
//   FROM A a, B b, C c WHERE a.x = b.x(+) AND b.y = c.y(+) AND b.k(+) = 1 AND a.z = 2
//   -> FROM A a LEFT JOIN B b ON (a.x = b.x AND b.k = 1) LEFT JOIN C c ON (b.y = c.y) WHERE a.z = 2
// Every condition that marks columns of one table with (+) becomes part of
// that table's ON clause; the outer-joined tables follow the tables their
// conditions name. A condition marking two tables, a mark inside OR, or a
// mark on an unqualified column when several tables could own it is an error.
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

#include <QSet>

namespace arven::sql::tr {

namespace {

bool hasMark(const Expr& e)
{
    if (e.k == Expr::K::Name && e.outerMark) return true;
    for (const ExprP& a : e.args)
        if (a && hasMark(*a)) return true;
    return false;
}

bool markInsideOr(const Expr& e, bool underOr)
{
    if (e.k == Expr::K::Name && e.outerMark) return underOr;
    const bool nowOr = underOr || e.k == Expr::K::Or || e.k == Expr::K::Not;
    for (const ExprP& a : e.args)
        if (a && markInsideOr(*a, nowOr)) return true;
    return false;
}

// The qualifiers of the names in e (upper case, first part of two-part
// names, "S.T" resolved later), split into marked and unmarked ones.
void qualifiers(Expr& e, QStringList& marked, QStringList& plain, bool& unqualifiedMark)
{
    if (e.k == Expr::K::Name) {
        if (e.name.size() >= 2) {
            const QString q = e.name.size() == 3 ? e.name.parts[0] + QLatin1Char('.') + e.name.parts[1] : e.name.parts[0];
            (e.outerMark ? marked : plain) << q;
        } else if (e.outerMark) {
            unqualifiedMark = true;
        }
        e.outerMark = false;
        return;
    }
    for (ExprP& a : e.args)
        if (a) qualifiers(*a, marked, plain, unqualifiedMark);
}

}  // namespace

void Emitter::convertOuterJoins(QueryBlock& q)
{
    if (!q.where || !hasMark(*q.where)) return;
    for (const TableRefP& r : q.from)
        if (r->k == TableRef::K::Join)
            fail(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"), r->tokBegin);

    // index of each FROM item by the names that can qualify its columns
    QHash<QString, int> byName;
    for (int i = 0; i < static_cast<int>(q.from.size()); ++i) {
        TableRef& r = *q.from[i];
        if (!r.alias.isEmpty()) {
            byName.insert(r.alias, i);
        } else if (r.k == TableRef::K::Table) {
            byName.insert(r.table.last(), i);
            byName.insert(r.table.joined(), i);
        }
    }

    std::vector<ExprP> conjuncts;
    if (q.where->k == Expr::K::And) conjuncts = std::move(q.where->args);
    else conjuncts.push_back(std::move(q.where));

    const int n = static_cast<int>(q.from.size());
    std::vector<std::vector<ExprP>> on(n);
    std::vector<QSet<int>> deps(n);
    std::vector<ExprP> rest;
    for (ExprP& c : conjuncts) {
        if (!hasMark(*c)) {
            rest.push_back(std::move(c));
            continue;
        }
        if (markInsideOr(*c, false))
            fail(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"), c->tokBegin);
        QStringList marked, plain;
        bool unqualified = false;
        qualifiers(*c, marked, plain, unqualified);
        int target = -1;
        for (const QString& m : marked) {
            const int idx = byName.value(m, -1);
            if (idx < 0)
                fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier (in a (+) condition)").arg(m), c->tokBegin);
            if (target >= 0 && target != idx)
                fail(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), c->tokBegin);
            target = idx;
        }
        if (unqualified) {
            if (target < 0 && n == 2) {
                // the one table that is not named plainly
                QSet<int> named;
                for (const QString& p : plain) named.insert(byName.value(p, -1));
                for (int i = 0; i < n; ++i)
                    if (!named.contains(i)) target = i;
            }
            if (target < 0)
                fail(QStringLiteral("ORA-03001: unimplemented feature: qualify the columns marked with (+) "
                                    "by their table or alias"),
                     c->tokBegin);
        }
        for (const QString& p : plain) {
            const int idx = byName.value(p, -1);
            if (idx >= 0 && idx != target) deps[target].insert(idx);
        }
        on[target].push_back(std::move(c));
    }

    // order: plain tables as written, then each outer-joined table once all it names are placed
    std::vector<int> order;
    std::vector<bool> placed(n, false);
    for (int i = 0; i < n; ++i)
        if (on[i].empty()) {
            order.push_back(i);
            placed[i] = true;
        }
    if (order.empty())
        fail(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), q.tokBegin);
    bool progress = true;
    while (static_cast<int>(order.size()) < n && progress) {
        progress = false;
        for (int i = 0; i < n; ++i) {
            if (placed[i]) continue;
            bool ready = true;
            for (int d : deps[i])
                if (!placed[d]) ready = false;
            if (ready) {
                order.push_back(i);
                placed[i] = true;
                progress = true;
            }
        }
    }
    if (static_cast<int>(order.size()) < n)
        fail(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), q.tokBegin);

    std::vector<TableRefP> old = std::move(q.from);
    std::vector<TableRefP> from;
    for (int idx : order) {
        if (on[idx].empty()) {
            from.push_back(std::move(old[idx]));
            continue;
        }
        auto j = std::make_unique<TableRef>();
        j->k = TableRef::K::Join;
        j->joinType = QStringLiteral("LEFT JOIN");
        j->tokBegin = from.back()->tokBegin;
        j->left = std::move(from.back());
        j->right = std::move(old[idx]);
        if (on[idx].size() == 1) {
            j->on = std::move(on[idx][0]);
        } else {
            auto a = std::make_unique<Expr>();
            a->k = Expr::K::And;
            a->tokBegin = on[idx].front()->tokBegin;
            a->tokEnd = on[idx].back()->tokEnd;
            a->args = std::move(on[idx]);
            j->on = std::move(a);
        }
        from.back() = std::move(j);
    }
    q.from = std::move(from);
    if (rest.empty()) q.where.reset();
    else if (rest.size() == 1) q.where = std::move(rest[0]);
    else {
        auto a = std::make_unique<Expr>();
        a->k = Expr::K::And;
        a->tokBegin = rest.front()->tokBegin;
        a->tokEnd = rest.back()->tokEnd;
        a->args = std::move(rest);
        q.where = std::move(a);
    }
}

}  // namespace arven::sql::tr
