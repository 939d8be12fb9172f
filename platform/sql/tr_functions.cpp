// Function calls. The rewrites made here:
//   registered extension    -> "X$FULL.NAME"(args)  (dotted package routines too)
//   NVL(a, b)               -> coalesce(a, b)
//   NVL2(a, b, c)           -> CASE WHEN a IS NOT NULL THEN b ELSE c END
//   DECODE(e, s1, r1, ..d)  -> CASE WHEN e IS s1 THEN r1 ... ELSE d END (null matches null;
//                              IS NOT DISTINCT FROM on PostgreSQL)
//   COUNT/SUM/AVG/MIN/MAX   -> SQLite's aggregates; analytic OVER (...) kept
//   TO_CHAR, TO_DATE, TO_NUMBER, TRUNC, ROUND, SUBSTR, INSTR, LENGTH, LPAD,
//   RPAD, LTRIM, RTRIM, REPLACE, TRANSLATE, UPPER, LOWER, INITCAP, CONCAT,
//   CHR, ASCII, MOD, CEIL, FLOOR, SIGN, POWER, SQRT, EXP, LN, LOG, GREATEST,
//   LEAST, ADD_MONTHS, MONTHS_BETWEEN, LAST_DAY, SYS_CONTEXT, USERENV
//                           -> ora_<name>(args) with Oracle's semantics, as
//                              ora_function_table.cpp names and counts them
// Any other function is an error naming it.
#include "platform/data/errors.h"
#include "platform/sql/ora_function_table.h"
#include "platform/sql/tr_emit.h"

namespace arven::sql::tr {

namespace {

// The plain aggregates. Their calls without OVER are what containsAggregate counts and what the
// aggregate branch of func emits.
const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
// Names accepted before OVER. The five aggregates appear here as well, so SUM(x) OVER (...) is
// emitted as a window function and not rejected.
const char* const kAnalytics[] = {"ROW_NUMBER", "RANK", "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE",
                                  "NTILE", "COUNT", "SUM", "AVG", "MIN", "MAX"};

// Exact, case-sensitive comparison against each entry, so callers must pass upper-case names.
bool inList(const QString& n, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (n == QLatin1String(list[i])) return true;
    return false;
}

// Returns the first type that is not Unknown, or Unknown if every type is. For example, {Unknown,
// Text} gives Text.
ValueType firstKnown(std::initializer_list<ValueType> ts)
{
    for (ValueType t : ts)
        if (t != ValueType::Unknown) return t;
    return ValueType::Unknown;
}

}  // namespace

// Expects an upper-case name, as the lists hold only upper-case entries.
bool isAggregateName(const QString& upperName)
{
    return inList(upperName, kAggregates, std::size(kAggregates));
}

// Walks the expression through its args only. A call counts only if it has a one-part name, one of
// the five aggregates, and no OVER clause. The args of a windowed call are still searched.
bool containsAggregate(const Expr& e)
{
    // A windowed aggregate does not make its block an aggregate query, so calls with OVER are
    // skipped here.
    if (e.k == Expr::K::Func && !e.over && e.name.size() == 1 && isAggregateName(e.text)) return true;
    for (const ExprP& a : e.args)
        if (a && containsAggregate(*a)) return true;
    return false;  // subqueries are blocks of their own
}

// Appends the translation of one call to out and returns the inferred result type. Checks run in a
// fixed order: registered extensions, then rejection of dotted or quoted names, then OVER, plain
// aggregates, NVL/COALESCE/NVL2/DECODE, the ora_ table, and finally the error. Because the
// registry comes first, a registered function shadows a built-in of the same name.
ValueType Emitter::func(Expr& e, QString& out)
{
    const QString& name = e.text;
    // Emits args from index `from` onward, separated by ", ", and returns their types in the same
    // order. Element 0 of the result belongs to arg `from`.
    auto args = [&](int from = 0) {
        std::vector<ValueType> types;
        for (size_t i = from; i < e.args.size(); ++i) {
            if (i > static_cast<size_t>(from)) out += QLatin1String(", ");
            types.push_back(expr(*e.args[i], out));
        }
        return types;
    };
    // A negative hi means there is no upper bound. A star argument is rejected whatever the count.
    auto arity = [&](int lo, int hi) {
        const int n = static_cast<int>(e.args.size());
        if (n < lo || (hi >= 0 && n > hi) || e.starArg)
            fail(QStringLiteral("ORA-00909: invalid number of arguments for %1").arg(name), e.tokBegin);
    };

    // Extension functions registered by the server layer.
    if (!e.name.quoted[0]) {
        // Only names whose first part is unquoted are looked up in the registry.
        if (const FunctionDef* f = cat_.function(name)) {
            // A negative argCount accepts any number of arguments.
            if (f->argCount >= 0 && static_cast<int>(e.args.size()) != f->argCount)
                fail(QStringLiteral("ORA-06553: wrong number or types of arguments in call to '%1'").arg(name),
                     e.tokBegin);
            // DISTINCT, * and OVER have no meaning for extension calls.
            if (e.distinct || e.starArg || e.over) fail(QStringLiteral("ORA-00936: missing expression"), e.tokBegin);
            out += quoteIdent(extensionFunctionName(name)) + QLatin1Char('(');
            args();
            out += QLatin1Char(')');
            // The registry gives no result type, so the type stays Unknown.
            return ValueType::Unknown;
        }
    }
    // Past the registry, a built-in can only match a single unquoted name.
    if (e.name.size() > 1 || e.name.quoted[0])
        fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier (no such function or procedure)").arg(name),
             e.tokBegin);

    // Analytic functions: FN(args) OVER (PARTITION BY ... ORDER BY ...)
    if (e.over) {
        if (!inList(name, kAnalytics, std::size(kAnalytics)))
            fail(QStringLiteral("ORA-03001: unimplemented feature: analytic function %1").arg(name), e.tokBegin);
        out += name.toLower() + QLatin1Char('(');
        if (e.distinct) out += QLatin1String("DISTINCT ");
        // Ranking functions, COUNT, SUM and AVG yield numbers. Functions that return one of their
        // input values take the type of their first argument.
        ValueType t = ValueType::Number;
        if (e.starArg) out += QLatin1Char('*');
        else {
            auto ts = args();
            // For example, LAG(d, 1) with d of type Date returns Date.
            if ((name == QLatin1String("MIN") || name == QLatin1String("MAX") || name == QLatin1String("LAG")
                 || name == QLatin1String("LEAD") || name == QLatin1String("FIRST_VALUE")
                 || name == QLatin1String("LAST_VALUE"))
                && !ts.empty())
                t = ts[0];
        }
        out += QLatin1String(") OVER (");
        WindowSpec& w = *e.over;
        if (!w.partitionBy.empty()) {
            out += QLatin1String("PARTITION BY ");
            for (size_t i = 0; i < w.partitionBy.size(); ++i) {
                if (i) out += QLatin1String(", ");
                expr(*w.partitionBy[i], out);
            }
        }
        if (!w.orderBy.empty()) {
            // The space separates the two clauses only when PARTITION BY was written.
            if (!w.partitionBy.empty()) out += QLatin1Char(' ');
            out += QLatin1String("ORDER BY ");
            orderList(w.orderBy, out);
        }
        out += QLatin1Char(')');
        return t;
    }

    if (isAggregateName(name)) {
        // COUNT(*) is the only star form. SUM(*) and similar calls fail in arity below.
        if (name == QLatin1String("COUNT") && e.starArg) {
            out += QLatin1String("count(*)");
            return ValueType::Number;
        }
        arity(1, 1);
        out += name.toLower() + QLatin1Char('(');
        if (e.distinct) out += QLatin1String("DISTINCT ");
        // arity(1, 1) guarantees that args[0] exists.
        const ValueType t = expr(*e.args[0], out);
        out += QLatin1Char(')');
        // MIN and MAX keep the type of their argument. COUNT, SUM and AVG give Number.
        if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) return t;
        return ValueType::Number;
    }
    // From here on, DISTINCT and * are errors on scalar functions.
    if (e.distinct || e.starArg) fail(QStringLiteral("ORA-00936: missing expression"), e.tokBegin);

    if (name == QLatin1String("NVL")) {
        arity(2, 2);
        if (pg()) {
            // PostgreSQL's coalesce wants one type: the second value takes the
            // first one's, as Oracle converts it.
            QString a, b;
            // Each side is emitted into its own buffer so the second can be wrapped before the two
            // are joined. For example, NVL(name, 0) with name of type Text gives coalesce(name,
            // ora_to_char(0)).
            const ValueType ta = expr(*e.args[0], a);
            const ValueType tb = expr(*e.args[1], b);
            if (ta == ValueType::Text && tb == ValueType::Number) b = QLatin1String("ora_to_char(") + b + QLatin1Char(')');
            if (ta == ValueType::Number && tb == ValueType::Text) b = QLatin1String("ora_to_number(") + b + QLatin1Char(')');
            out += QLatin1String("coalesce(") + a + QLatin1String(", ") + b + QLatin1Char(')');
            return firstKnown({ta, tb});
        }
        out += QLatin1String("coalesce(");
        auto ts = args();
        out += QLatin1Char(')');
        return firstKnown({ts[0], ts[1]});
    }
    if (name == QLatin1String("COALESCE")) {
        arity(1, -1);
        // A single-argument COALESCE is emitted as its bare argument.
        if (e.args.size() == 1) return expr(*e.args[0], out);
        out += QLatin1String("coalesce(");
        auto ts = args();
        out += QLatin1Char(')');
        for (ValueType t : ts)
            if (t != ValueType::Unknown) return t;
        return ValueType::Unknown;
    }
    if (name == QLatin1String("NVL2")) {
        arity(3, 3);
        out += QLatin1String("CASE WHEN ");
        // The type of the tested value does not affect the result.
        expr(*e.args[0], out);
        out += QLatin1String(" IS NOT NULL THEN ");
        const ValueType a = expr(*e.args[1], out);
        out += QLatin1String(" ELSE ");
        const ValueType b = expr(*e.args[2], out);
        out += QLatin1String(" END");
        return firstKnown({a, b});
    }
    if (name == QLatin1String("DECODE")) {
        arity(3, -1);
        // The subject is emitted once and its text is repeated in every WHEN, so it is evaluated
        // once per branch tested.
        QString subject;
        expr(*e.args[0], subject);
        out += QLatin1String("CASE");
        ValueType t = ValueType::Unknown;
        size_t i = 1;
        // Walks the (search, result) pairs. With DECODE(x, 1, 'a', 2, 'b', 'z') there are 6 args:
        // i=1 and i=3 form pairs, and i=5 is left over as the ELSE. With 5 args there is no ELSE,
        // so an unmatched subject gives NULL.
        for (; i + 1 < e.args.size(); i += 2) {
            out += QLatin1String(" WHEN ") + subject + (pg() ? QLatin1String(" IS NOT DISTINCT FROM ") : QLatin1String(" IS "));
            expr(*e.args[i], out);
            out += QLatin1String(" THEN ");
            const ValueType r = expr(*e.args[i + 1], out);
            // The result type is the first known type among the results, in the order they are
            // written.
            if (t == ValueType::Unknown) t = r;
        }
        if (i < e.args.size()) {
            out += QLatin1String(" ELSE ");
            const ValueType r = expr(*e.args[i], out);
            if (t == ValueType::Unknown) t = r;
        }
        out += QLatin1String(" END");
        return t;
    }

    if (const OraFunction* f = findOraFunction(name)) {
        arity(f->minArgs, f->maxArgs);
        // PostgreSQL's concat skips NULLs and can return '', and NULLIF turns that '' back into
        // NULL, as Oracle treats the empty string.
        if (pg() && name == QLatin1String("CONCAT")) {
            out += QLatin1String("NULLIF(concat(");
            args();
            out += QLatin1String("), '')");
            return ValueType::Text;
        }
        out += QLatin1String(f->sqlName) + QLatin1Char('(');
        auto ts = args();
        out += QLatin1Char(')');
        switch (f->result) {
        case OraResult::Number: return ValueType::Number;
        case OraResult::Text: return ValueType::Text;
        case OraResult::Date: return ValueType::Date;
        case OraResult::FirstArg:
            // ROUND and TRUNC give Date on dates and Number on numbers. Any other argument type
            // yields Unknown.
            if (name == QLatin1String("ROUND") || name == QLatin1String("TRUNC"))
                return ts[0] == ValueType::Date ? ValueType::Date
                                                : (ts[0] == ValueType::Number ? ValueType::Number : ValueType::Unknown);
            // Other first-argument functions pass through the type of their first argument, or
            // Unknown when called with no args.
            return ts.empty() ? ValueType::Unknown : ts[0];
        }
    }
    fail(QStringLiteral("ORA-00904: \"%1\": invalid identifier (unknown function)").arg(name), e.tokBegin);
}

}  // namespace arven::sql::tr
