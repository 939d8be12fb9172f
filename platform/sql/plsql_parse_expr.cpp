// Reading the expressions of a block (assignments, IF and ELSIF conditions,
// default values, arguments): literals, variables, binds, cursor attributes,
// NOT / AND / OR, comparisons, IS [NOT] NULL, + - || * / and parentheses
// become a tree the runner evaluates; anything else (function calls,
// CASE, ...) becomes a query on DUAL with the variables as binds.
#include "platform/sql/plsql_parser_core.h"

namespace arven::sql::plsql {

namespace {

// Thrown inside the expression parser when an expression needs SQL.
struct NotSimple {};

}  // namespace

// Parses the expression that runs up to the first of `stops` (symbols)
// or `stopWord` at parenthesis depth 0. Simple expressions are
// evaluated by the runner; anything else becomes a query on DUAL.
ExprPtr Parser::parseExpressionUntil(std::initializer_list<const char*> stops, bool condition, const char* stopWord)
{
    // The scan stops at depth 0 on a stop symbol, the stop word or ";", and at any depth on End. A
    // ")" with no matching "(" also ends it, as when the expression is the last argument of an
    // enclosing call. With stops {","}, "f(a, b), y" ends at the second comma, because the first
    // one sits at depth 1.
    const int from = static_cast<int>(pos_);
    int to = from;
    int depth = 0;
    for (;; ++to) {
        const Token& t = toks_[to];
        if (t.kind == TokenKind::End) break;
        if (depth == 0) {
            bool stop = stopWord && t.word(stopWord);
            for (const char* s : stops) stop = stop || t.symbol(s);
            // A statement boundary ends any expression.
            stop = stop || t.symbol(";");
            if (stop) break;
        }
        if (t.symbol("(")) ++depth;
        else if (t.symbol(")")) {
            if (depth == 0) break;
            --depth;
        }
    }
    // An empty range, as in "x := ;", is a parse error and not a query.
    if (to == from) fail(toks_[from], QStringLiteral("expected an expression, found %1").arg(describe(toks_[from])));
    // Operator chains become trees as deep as they are long.
    if (to - from > 4000) fail(toks_[from], QStringLiteral("expression too long"));
    ExprPtr e;
    try {
        // exprEnd_ keeps parsePrimary from reading past the range. If the tree stops short of
        // `to`, as with "v LIKE 'a%'" (a Variable, then LIKE left over), the expression goes to
        // the query path.
        exprEnd_ = to;
        e = parseOr();
        if (static_cast<int>(pos_) != to) throw NotSimple{};
    } catch (const NotSimple&) {
        // The whole token range is rebuilt from the source with its variables as binds. For a
        // condition such as "d > SYSDATE" it becomes "SELECT 1 FROM DUAL WHERE ...", which gives
        // one row only when the condition holds; otherwise it becomes "SELECT ... FROM DUAL".
        e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Sql;
        e->condition = condition;
        e->position = toks_[from].begin;
        SqlTemplate body = buildSql(from, to, -1, -1);
        e->sql = std::move(body);
        e->sql.text = condition ? QStringLiteral("SELECT 1 FROM DUAL WHERE %1").arg(e->sql.text)
                                : QStringLiteral("SELECT %1 FROM DUAL").arg(e->sql.text);
    }
    // Both paths leave pos_ on the stop token for the caller, since after a throw pos_ may point
    // anywhere inside the range.
    pos_ = static_cast<size_t>(to);
    return e;
}

ExprPtr Parser::node(Expr::Kind k, int position)
{
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->position = position;
    return e;
}

// The node takes its position from the left operand, so a message points at the start of the whole
// operation.
ExprPtr Parser::binary(const QString& op, ExprPtr l, ExprPtr r)
{
    auto e = node(Expr::Kind::Binary, l->position);
    e->name = op;
    e->left = std::move(l);
    e->right = std::move(r);
    return e;
}

// Precedence runs from OR (lowest) through AND, NOT, comparison, + - || and * / to unary signs.
// Each loop groups from the left, so "a OR b OR c" becomes OR(OR(a, b), c).
ExprPtr Parser::parseOr()
{
    ExprPtr l = parseAnd();
    while (ep().word("OR")) { next(); l = binary(QStringLiteral("OR"), std::move(l), parseAnd()); }
    return l;
}

ExprPtr Parser::parseAnd()
{
    ExprPtr l = parseNot();
    while (ep().word("AND")) { next(); l = binary(QStringLiteral("AND"), std::move(l), parseNot()); }
    return l;
}

ExprPtr Parser::parseNot()
{
    Nest nest(*this, ep());
    if (ep().word("NOT")) {
        const Token& t = next();
        auto e = node(Expr::Kind::Not, t.begin);
        e->left = parseNot();
        return e;
    }
    return parseComparison();
}

// At most one comparison is read. In "a < b < c" the second "<" is left over, and the range check
// sends the expression to SQL.
ExprPtr Parser::parseComparison()
{
    ExprPtr l = parseAdditive();
    const Token& t = ep();
    if (t.word("IS")) {
        next();
        const bool neg = ep().word("NOT");
        if (neg) next();
        // IS followed by anything other than [NOT] NULL is left to SQL.
        if (!ep().word("NULL")) throw NotSimple{};
        next();
        auto e = node(neg ? Expr::Kind::IsNotNull : Expr::Kind::IsNull, l->position);
        e->left = std::move(l);
        return e;
    }
    for (const char* op : {"=", "<>", "!=", "^=", "<", "<=", ">", ">="}) {
        if (t.symbol(op)) {
            next();
            QString o = QLatin1String(op);
            // "!=" and "^=" become "<>", so the tree carries a single spelling of inequality.
            if (o == QLatin1String("!=") || o == QLatin1String("^=")) o = QStringLiteral("<>");
            return binary(o, std::move(l), parseAdditive());
        }
    }
    return l;
}

ExprPtr Parser::parseAdditive()
{
    ExprPtr l = parseMultiplicative();
    for (;;) {
        const Token& t = ep();
        // "+", "-" and "||" share one level, so "a - b || c" is ((a - b) || c).
        if (t.symbol("+") || t.symbol("-") || t.symbol("||")) {
            next();
            l = binary(t.text, std::move(l), parseMultiplicative());
        } else {
            return l;
        }
    }
}

ExprPtr Parser::parseMultiplicative()
{
    ExprPtr l = parseUnary();
    for (;;) {
        const Token& t = ep();
        if (t.symbol("*") || t.symbol("/")) {
            next();
            l = binary(t.text, std::move(l), parseUnary());
        } else {
            return l;
        }
    }
}

ExprPtr Parser::parseUnary()
{
    const Token& t = ep();
    Nest nest(*this, t);
    // A unary minus nests, so "- -x" is Negate(Negate(x)). A unary plus leaves no node.
    if (t.symbol("-")) {
        next();
        auto e = node(Expr::Kind::Negate, t.begin);
        e->left = parseUnary();
        return e;
    }
    if (t.symbol("+")) { next(); return parseUnary(); }
    return parsePrimary();
}

ExprPtr Parser::parsePrimary()
{
    const Token& t = ep();
    // Reaching the range's end where an operand is due, as in "x +", sends the expression to SQL.
    if (static_cast<int>(pos_) >= exprEnd_) throw NotSimple{};
    switch (t.kind) {
    case TokenKind::Number: {
        next();
        auto e = node(Expr::Kind::Literal, t.begin);
        bool ok = false;
        // Text that fits a qint64 stays an integer. "1.5", "1e3" or a number too large for 64 bits
        // becomes a double.
        const qint64 i = t.text.toLongLong(&ok);
        e->value = ok ? QVariant(i) : QVariant(t.text.toDouble());
        return e;
    }
    case TokenKind::String: {
        next();
        auto e = node(Expr::Kind::Literal, t.begin);
        if (!t.text.isEmpty()) e->value = t.text;  // '' is null
        return e;
    }
    case TokenKind::Bind: {
        next();
        auto e = node(Expr::Kind::Bind, t.begin);
        e->name = t.text;
        return e;
    }
    case TokenKind::Symbol:
        // A "(" with no ")" before the range's end sends the expression to SQL.
        if (t.symbol("(")) {
            next();
            ExprPtr inner = parseOr();
            if (!ep().symbol(")")) throw NotSimple{};
            next();
            return inner;
        }
        throw NotSimple{};
    case TokenKind::Word: {
        if (t.word("NULL")) { next(); return node(Expr::Kind::Literal, t.begin); }
        if (t.word("TRUE") || t.word("FALSE")) {
            next();
            auto e = node(Expr::Kind::Literal, t.begin);
            e->value = t.word("TRUE");
            return e;
        }
        // Past the range the lookahead is the final End token, so a word at the end of the range
        // is read neither as a cursor nor as a call.
        const Token& after = static_cast<int>(pos_) + 1 < exprEnd_ ? toks_[pos_ + 1] : toks_[toks_.size() - 1];
        // "c1%FOUND" takes three tokens, and SQL stands for the implicit cursor (-1). An unknown
        // cursor name is a parse error rather than a fallback, while an attribute word that
        // attributeWord rejects goes to SQL.
        if (after.symbol("%") && static_cast<int>(pos_) + 2 < exprEnd_) {
            Attribute a;
            if (!attributeWord(toks_[pos_ + 2], a)) throw NotSimple{};
            const int cursor = t.word("SQL") ? -1 : findCursor(t.text);
            if (cursor < 0 && !t.word("SQL")) fail(t, QStringLiteral("unknown cursor %1").arg(t.text));
            next(); next(); next();
            auto e = node(Expr::Kind::Attr, t.begin);
            e->slot = cursor;
            e->attribute = a;
            return e;
        }
        // A word followed by "(" or "." is a call or a qualified name, so the expression goes to
        // SQL.
        if (after.symbol("(") || after.symbol(".")) throw NotSimple{};
        // A word that is not a declared variable, such as SYSDATE or a column name, leaves the
        // expression to SQL.
        const int slot = findVariable(t.text);
        if (slot < 0) throw NotSimple{};
        next();
        auto e = node(Expr::Kind::Variable, t.begin);
        e->slot = slot;
        return e;
    }
    default:
        throw NotSimple{};
    }
}

}  // namespace arven::sql::plsql
