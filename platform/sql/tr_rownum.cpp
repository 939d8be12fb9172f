// ROWNUM in a WHERE clause. The rewrites made here (the conditions must be
// joined to the rest of the WHERE clause by AND):
//   ROWNUM = 0, ROWNUM = n (n > 1)     -> LIMIT 0   (never true in Oracle)
//   ROWNUM = 1                         -> LIMIT 1
//   ROWNUM <= n / ROWNUM < n           -> LIMIT n / LIMIT n - 1
//   ROWNUM >= 1, ROWNUM > 0            -> nothing   (always true)
//   ROWNUM > n (n >= 1), >= n (n > 1)  -> LIMIT 0   (never true)
//   n >= ROWNUM and the like           -> the same, mirrored
// n is a number literal or a bind variable. The block emitter applies the
// limit where Oracle counts rows: after WHERE, before GROUP BY / DISTINCT
// (the limit then moves into the FROM) and before ORDER BY (the block is
// then wrapped and sorted outside). Any other use of ROWNUM is an error.
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

#include <cmath>

namespace arven::sql::tr {

namespace {

bool hasRownum(const Expr& e)
{
    if (e.k == Expr::K::Rownum) return true;
    for (const ExprP& a : e.args)
        if (a && hasRownum(*a)) return true;
    return false;
}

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
            else if (op == QLatin1String("<=")) b.text = QStringLiteral("max(CAST(%1 AS INTEGER), 0)").arg(bindText);
            else if (op == QLatin1String("<")) b.text = QStringLiteral("max(CAST(%1 AS INTEGER) - 1, 0)").arg(bindText);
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
    return QStringLiteral("min(%1)").arg(texts.join(QStringLiteral(", ")));
}

}  // namespace arven::sql::tr
