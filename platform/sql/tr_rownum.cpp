// ROWNUM, all of it. In a select list:
//   ROWNUM                             -> row_number() OVER ()
// In a WHERE clause (the conditions must be joined to the rest of it by AND):
//   ROWNUM = 0, ROWNUM = n (n > 1)     -> LIMIT 0   (never true in Oracle)
//   ROWNUM = 1                         -> LIMIT 1
//   ROWNUM <= n / ROWNUM < n           -> LIMIT n / LIMIT n - 1
//   ROWNUM >= 1, ROWNUM > 0            -> nothing   (always true)
//   ROWNUM > n (n >= 1), >= n (n > 1)  -> LIMIT 0   (never true)
//   n >= ROWNUM and the like           -> the same, mirrored
// n is a number literal or a bind variable. Any other use of ROWNUM is an
// error naming the supported forms.
// The limit goes where Oracle counts rows, after WHERE:
//   plain block                        -> SELECT ... WHERE ... [ORDER BY ...] LIMIT n
//   with GROUP BY / DISTINCT / aggregates
//                                      -> SELECT ... FROM (SELECT * FROM t WHERE ... LIMIT n) AS t GROUP BY ...
//   with ORDER BY                      -> SELECT * FROM (WITH "ORA$ROWNUM" AS MATERIALIZED
//                                         (SELECT ... LIMIT n) SELECT * FROM "ORA$ROWNUM") ORDER BY <positions>
//   a branch of UNION / MINUS / ...    -> the same wrapping, without the ORDER BY
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

#include <cmath>

namespace arven::sql::tr {

bool hasRownum(const Expr& e)
{
    if (e.k == Expr::K::Rownum) return true;
    for (const ExprP& a : e.args)
        if (a && hasRownum(*a)) return true;
    return false;
}

namespace {

QString mirror(const QString& op)
{
    if (op == QLatin1String("<")) return QStringLiteral(">");
    if (op == QLatin1String(">")) return QStringLiteral("<");
    if (op == QLatin1String("<=")) return QStringLiteral(">=");
    if (op == QLatin1String(">=")) return QStringLiteral("<=");
    return op;
}

struct Bound {
    bool always = false;  // the condition drops out
    bool literal = false;
    qint64 value = 0;     // literal limit
    QString text;         // limit expression otherwise
};

}  // namespace

ValueType Emitter::rownumColumn(Expr& e, QString& out)
{
    if (rownumAllowed_ <= 0)
        fail(QStringLiteral("ORA-03001: unimplemented feature: ROWNUM is supported in a select list and in "
                            "WHERE conditions ROWNUM = n, ROWNUM <= n, ROWNUM < n"),
             e.tokBegin);
    out += QLatin1String("row_number() OVER ()");
    return ValueType::Number;
}

void Emitter::refuseRownumComparison(const Expr& e)
{
    // The WHERE conditions that become a LIMIT are gone before the emitter gets here.
    if (hasRownum(e))
        fail(QStringLiteral("ORA-03001: unimplemented feature: ROWNUM is supported in a WHERE clause as "
                            "ROWNUM = n, ROWNUM <= n or ROWNUM < n joined by AND"),
             e.tokBegin);
}

QString Emitter::extractRownumLimit(ExprP& where)
{
    if (!where || !hasRownum(*where)) return {};
    std::vector<ExprP> conjuncts;
    if (where->k == Expr::K::And) conjuncts = std::move(where->args);
    else conjuncts.push_back(std::move(where));

    std::vector<ExprP> rest;
    std::vector<Bound> bounds;
    for (ExprP& c : conjuncts) {
        if (!hasRownum(*c)) {
            rest.push_back(std::move(c));
            continue;
        }
        const auto unsupported = [&] {
            fail(QStringLiteral("ORA-03001: unimplemented feature: this use of ROWNUM (supported: ROWNUM = n, "
                                "ROWNUM <= n, ROWNUM < n joined to the WHERE clause by AND)"),
                 c->tokBegin);
        };
        if (c->k != Expr::K::Compare || !c->quantifier.isEmpty()) unsupported();
        Expr* lhs = c->args[0].get();
        Expr* rhs = c->args[1].get();
        QString op = c->text;
        if (rhs->k == Expr::K::Rownum) {
            std::swap(lhs, rhs);
            op = mirror(op);
        }
        if (lhs->k != Expr::K::Rownum) unsupported();
        // the bound: a number, a negative number, or a bind variable
        bool isLiteral = false;
        double n = 0;
        QString bindText;
        if (rhs->k == Expr::K::Number) {
            isLiteral = true;
            n = rhs->text.toDouble();
        } else if (rhs->k == Expr::K::Unary && rhs->text == QLatin1String("-") && rhs->args[0]->k == Expr::K::Number) {
            isLiteral = true;
            n = -rhs->args[0]->text.toDouble();
        } else if (rhs->k == Expr::K::Bind) {
            bindText = bind(rhs->text);
        } else {
            unsupported();
        }
        Bound b;
        if (isLiteral) {
            b.literal = true;
            if (op == QLatin1String("=")) b.value = n == 1 ? 1 : 0;
            else if (op == QLatin1String("<=")) b.value = std::max<qint64>(0, static_cast<qint64>(std::floor(n)));
            else if (op == QLatin1String("<")) b.value = std::max<qint64>(0, static_cast<qint64>(std::ceil(n)) - 1);
            else if (op == QLatin1String(">")) {
                if (n < 1) b.always = true;
                else b.value = 0;
            } else if (op == QLatin1String(">=")) {
                if (n <= 1) b.always = true;
                else b.value = 0;
            } else if (op == QLatin1String("<>")) {
                // ROWNUM <> 1 is never true; ROWNUM <> n keeps n - 1 rows
                if (n < 1 || n != std::floor(n)) b.always = true;
                else b.value = static_cast<qint64>(n) - 1;
            } else {
                unsupported();
            }
        } else {
            if (op == QLatin1String("=")) b.text = QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(bindText);
            // SQLite's CAST truncates; PostgreSQL's rounds, so it truncates first.
            else if (op == QLatin1String("<="))
                b.text = pg() ? QStringLiteral("GREATEST(CAST(trunc(CAST(%1 AS NUMERIC)) AS INTEGER), 0)").arg(bindText)
                              : QStringLiteral("max(CAST(%1 AS INTEGER), 0)").arg(bindText);
            else if (op == QLatin1String("<"))
                b.text = pg() ? QStringLiteral("GREATEST(CAST(trunc(CAST(%1 AS NUMERIC)) AS INTEGER) - 1, 0)").arg(bindText)
                              : QStringLiteral("max(CAST(%1 AS INTEGER) - 1, 0)").arg(bindText);
            else unsupported();
        }
        bounds.push_back(b);
    }
    if (rest.empty()) where.reset();
    else if (rest.size() == 1) where = std::move(rest[0]);
    else {
        auto a = std::make_unique<Expr>();
        a->k = Expr::K::And;
        a->tokBegin = rest.front()->tokBegin;
        a->tokEnd = rest.back()->tokEnd;
        a->args = std::move(rest);
        where = std::move(a);
    }
    // the tightest bound
    bool anyLiteral = false;
    qint64 lit = 0;
    QStringList texts;
    for (const Bound& b : bounds) {
        if (b.always) continue;
        if (b.literal) {
            lit = anyLiteral ? std::min(lit, b.value) : b.value;
            anyLiteral = true;
        } else {
            texts << b.text;
        }
    }
    if (anyLiteral) texts.prepend(QString::number(lit));
    if (texts.isEmpty()) return {};
    if (texts.size() == 1) return texts[0];
    return (pg() ? QStringLiteral("LEAST(%1)") : QStringLiteral("min(%1)")).arg(texts.join(QStringLiteral(", ")));
}

RownumPlan Emitter::planRownum(QueryBlock& q, const std::vector<OrderItem>* orderBy, bool inCompound)
{
    RownumPlan p;
    p.limit = extractRownumLimit(q.where);
    if (p.limit.isEmpty()) return p;
    bool aggregated = q.distinct || !q.groupBy.empty() || q.having;
    for (const SelectItem& it : q.items)
        if (containsAggregate(*it.expr)) aggregated = true;
    if (aggregated) p.shape = RownumPlan::Shape::LimitInFrom;
    else if (orderBy && !orderBy->empty()) p.shape = RownumPlan::Shape::WrapOrder;
    else if (inCompound) p.shape = RownumPlan::Shape::WrapBranch;
    return p;
}

void Emitter::openRownum(const RownumPlan& p, QString& out)
{
    // The limited rows are materialized first, so that SQLite's optimizer
    // cannot push the outer ORDER BY into the limited scan.
    if (p.shape == RownumPlan::Shape::WrapOrder || p.shape == RownumPlan::Shape::WrapBranch)
        out += QLatin1String("SELECT * FROM (WITH \"ORA$ROWNUM\" AS MATERIALIZED (");
}

bool Emitter::limitedFrom(const RownumPlan& p, QueryBlock& q, std::vector<TableRef*>& items, QSet<QString>& used,
                          QString& out)
{
    if (p.shape != RownumPlan::Shape::LimitInFrom) return false;
    // ROWNUM counts rows before grouping: the limit goes into the FROM.
    if (items.size() != 1 || items[0]->k == TableRef::K::Join)
        fail(QStringLiteral("ORA-03001: unimplemented feature: ROWNUM with grouping or DISTINCT over a join"),
             q.tokBegin);
    TableRef& r = *items[0];
    QString alias = r.alias;
    if (alias.isEmpty() && r.k == TableRef::K::Table) alias = r.table.last();
    out += QLatin1String(" FROM (SELECT * FROM ");
    fromItem(r, out, scopes_.back(), used);
    if (q.where) {
        out += QLatin1String(" WHERE ");
        expr(*q.where, out);
    }
    out += QLatin1String(" LIMIT ") + p.limit + QLatin1Char(')');
    if (!alias.isEmpty()) out += QLatin1String(" AS ") + quoteIdent(alias);
    else if (pg()) out += QLatin1String(" AS ") + derivedAlias();
    return true;
}

void Emitter::closeRownum(const RownumPlan& p, QueryBlock& q, std::vector<OrderItem>* orderBy, QString& out)
{
    switch (p.shape) {
    case RownumPlan::Shape::Plain:
        if (!p.limit.isEmpty()) out += QLatin1String(" LIMIT ") + p.limit;
        break;
    case RownumPlan::Shape::LimitInFrom:
        break;
    case RownumPlan::Shape::WrapBranch:
        out += QLatin1String(" LIMIT ") + p.limit + QLatin1String(") SELECT * FROM \"ORA$ROWNUM\")");
        if (pg()) out += QLatin1String(" AS ") + derivedAlias();
        break;
    case RownumPlan::Shape::WrapOrder: {
        // ROWNUM picks rows before ORDER BY sorts them: limit inside, sort outside.
        out += QLatin1String(" LIMIT ") + p.limit + QLatin1String(") SELECT * FROM \"ORA$ROWNUM\")");
        if (pg()) out += QLatin1String(" AS ") + derivedAlias();
        out += QLatin1String(" ORDER BY ");
        for (size_t i = 0; i < orderBy->size(); ++i) {
            OrderItem& o = (*orderBy)[i];
            if (i) out += QLatin1String(", ");
            Expr& x = *o.expr;
            int pos = -1;
            if (x.k == Expr::K::Number) {
                bool ok = false;
                pos = x.text.toInt(&ok);
                if (!ok) pos = -1;
            }
            const QString text = oracleName(x.tokBegin, x.tokEnd);
            for (size_t k = 0; pos < 0 && k < q.items.size(); ++k) {
                const SelectItem& it = q.items[k];
                if (it.expr->k == Expr::K::Star) continue;
                if (x.k == Expr::K::Name && x.name.size() == 1 && !it.alias.isEmpty() && it.alias == x.name.parts[0])
                    pos = static_cast<int>(k) + 1;
                else if (oracleName(it.expr->tokBegin, it.expr->tokEnd) == text)
                    pos = static_cast<int>(k) + 1;
                else if (x.k == Expr::K::Name && it.alias.isEmpty() && it.expr->k == Expr::K::Name
                         && it.expr->name.last() == x.name.last() && x.name.size() == 1)
                    pos = static_cast<int>(k) + 1;
            }
            if (pos > 0) {
                out += QString::number(pos);
            } else if (x.k == Expr::K::Name && x.name.size() <= 2) {
                out += quoteIdent(x.name.last());
            } else {
                fail(QStringLiteral("ORA-03001: unimplemented feature: ROWNUM with ORDER BY on an expression that "
                                    "is not in the select list"),
                     x.tokBegin);
            }
            if (o.desc) out += QLatin1String(" DESC");
            const int nulls = o.nulls ? o.nulls : (o.desc ? 1 : 2);
            out += nulls == 1 ? QLatin1String(" NULLS FIRST") : QLatin1String(" NULLS LAST");
        }
        break;
    }
    }
}

}  // namespace arven::sql::tr
