// Parsing expressions, by precedence: OR < AND < NOT < comparison (=, <>,
// <, >, <=, >=, [NOT] LIKE / IN / BETWEEN, IS [NOT] NULL) < + - || < * / <
// unary - + < primary (literals, binds, names, calls with OVER, CASE,
// subqueries, sequences, ROWNUM). Emitted by tr_expr.cpp and tr_functions.cpp.
#include "platform/sql/tr_parser.h"

namespace arven::sql::tr {

ExprP Parser::parseExpr()
{
    // Each nested call to parseExpr, parseNot, parseUnary, parseSelect or parseTablePrimary adds
    // one level to depth_. The DepthGuard throws once that count passes kMaxDepth, so deeply
    // parenthesised input fails cleanly.
    DepthGuard g(*this);
    return parseOr();
}

// One level of a logical chain: operands of the next level joined by `word`,
// gathered into one node of `kind` (a single operand stays as it is).
ExprP Parser::parseChain(Expr::K kind, const char* word, ExprP (Parser::*operand)())
{
    // b is captured before the first operand, so the chain node's range starts there. A OR B OR C
    // yields one Or node with three args, not nested pairs; a single operand is returned with no
    // wrapper.
    const int b = p_;
    ExprP l = (this->*operand)();
    if (!peek().isWord(word)) return l;
    auto e = make(kind, b);
    e->args.push_back(std::move(l));
    while (acceptWord(word)) e->args.push_back((this->*operand)());
    finish(*e);
    return e;
}

ExprP Parser::parseOr() { return parseChain(Expr::K::Or, "OR", &Parser::parseAnd); }
ExprP Parser::parseAnd() { return parseChain(Expr::K::And, "AND", &Parser::parseNot); }

// NOT recurses instead of looping, so NOT NOT x becomes two nested Not nodes, each counted by the
// depth guard.
ExprP Parser::parseNot()
{
    DepthGuard g(*this);
    const int b = p_;
    if (acceptWord("NOT")) {
        auto e = make(Expr::K::Not, b);
        e->args.push_back(parseNot());
        finish(*e);
        return e;
    }
    return parseComparison();
}

// Only one comparison operator is consumed. In a = b = c, the second "=" is left unparsed for the
// caller, which then fails on it.
ExprP Parser::parseComparison()
{
    const int b = p_;
    ExprP l = parseAdditive();
    // t refers to the token in the parser's token list, so it is still valid after ++p_ and its
    // text can be copied into the node.
    const Token& t = peek();
    if (t.kind == TokKind::Op
        && (t.upper == QLatin1String("=") || t.upper == QLatin1String("<>") || t.upper == QLatin1String("<")
            || t.upper == QLatin1String(">") || t.upper == QLatin1String("<=") || t.upper == QLatin1String(">="))) {
        ++p_;
        auto e = make(Expr::K::Compare, b);
        e->text = t.upper;
        e->args.push_back(std::move(l));
        // SOME is stored as ANY. The "(" is checked but not consumed, so the right side is parsed
        // by parseAdditive: X = ANY (SELECT ...) gives a Subquery node and X = ANY (1, 2) gives a
        // Row node.
        if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL")) {
            e->quantifier = peek().isWord("ALL") ? QStringLiteral("ALL") : QStringLiteral("ANY");
            ++p_;
            if (!peek().isOp("(")) fail(QStringLiteral("\"(\""));
        }
        e->args.push_back(parseAdditive());
        finish(*e);
        return e;
    }
    bool neg = false;
    // A two-token lookahead takes NOT here only before LIKE, IN or BETWEEN. Any other NOT is not
    // consumed here.
    if (peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN"))) {
        neg = true;
        ++p_;
    }
    if (acceptWord("LIKE")) {
        auto e = make(Expr::K::Like, b);
        e->negated = neg;
        e->args.push_back(std::move(l));
        e->args.push_back(parseAdditive());
        // ESCAPE adds an optional third argument, so a Like node has two or three args.
        if (acceptWord("ESCAPE")) e->args.push_back(parseAdditive());
        finish(*e);
        return e;
    }
    // Both bounds use parseAdditive rather than parseExpr, so the AND chain does not swallow the
    // separating AND. For example, x BETWEEN 1 AND 2 AND y gives And(Between(x, 1, 2), y).
    if (acceptWord("BETWEEN")) {
        auto e = make(Expr::K::Between, b);
        e->negated = neg;
        e->args.push_back(std::move(l));
        e->args.push_back(parseAdditive());
        expectWord("AND");
        e->args.push_back(parseAdditive());
        finish(*e);
        return e;
    }
    // Both IN shapes keep the left operand as args[0]. A subquery goes into sub, while a list puts
    // each full expression after it, for example x IN (1, 2) giving args [x, 1, 2].
    if (acceptWord("IN")) {
        expectOp("(");
        if (peek().isWord("SELECT") || peek().isWord("WITH")) {
            auto e = make(Expr::K::InSelect, b);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->sub = parseSelect();
            expectOp(")");
            finish(*e);
            return e;
        }
        auto e = make(Expr::K::InList, b);
        e->negated = neg;
        e->args.push_back(std::move(l));
        do {
            e->args.push_back(parseExpr());
        } while (acceptOp(","));
        expectOp(")");
        finish(*e);
        return e;
    }
    if (neg) fail(QStringLiteral("LIKE, IN or BETWEEN"));
    // IS must be followed by NULL or NOT NULL; any other word fails at expectWord.
    if (acceptWord("IS")) {
        auto e = make(Expr::K::IsNull, b);
        e->negated = acceptWord("NOT");
        expectWord("NULL");
        e->args.push_back(std::move(l));
        finish(*e);
        return e;
    }
    return l;
}

// The loop builds a left-associative tree: a - b - c becomes Binary(-, Binary(-, a, b), c).
// Because b is fixed, every node's range starts at the first operand; || shares the precedence of
// + and -.
ExprP Parser::parseAdditive()
{
    const int b = p_;
    ExprP l = parseMultiplicative();
    while (peek().isOp("+") || peek().isOp("-") || peek().isOp("||")) {
        const QString op = peek().upper;
        ++p_;
        auto e = make(Expr::K::Binary, b);
        e->text = op;
        e->args.push_back(std::move(l));
        e->args.push_back(parseMultiplicative());
        finish(*e);
        l = std::move(e);
    }
    return l;
}

// The same left-associative loop as parseAdditive, one level tighter, so a + b * c puts the
// product under the sum.
ExprP Parser::parseMultiplicative()
{
    const int b = p_;
    ExprP l = parseUnary();
    while (peek().isOp("*") || peek().isOp("/")) {
        const QString op = peek().upper;
        ++p_;
        auto e = make(Expr::K::Binary, b);
        e->text = op;
        e->args.push_back(std::move(l));
        e->args.push_back(parseUnary());
        finish(*e);
        l = std::move(e);
    }
    return l;
}

// Signs recurse, so - - x gives two nested Unary nodes.
ExprP Parser::parseUnary()
{
    DepthGuard g(*this);
    const int b = p_;
    if (peek().isOp("-") || peek().isOp("+")) {
        const QString op = peek().upper;
        ++p_;
        auto e = make(Expr::K::Unary, b);
        e->text = op;
        e->args.push_back(parseUnary());
        finish(*e);
        return e;
    }
    if (peek().isWord("PRIOR")) unsupported(QStringLiteral("PRIOR (hierarchical queries)"));
    return parsePrimary();
}

ExprP Parser::parsePrimary()
{
    const int b = p_;
    const Token& t = peek();
    switch (t.kind) {
    case TokKind::String: {
        ++p_;
        // An empty literal '' produces a Null node that still carries the token text.
        auto e = make(t.text.isEmpty() ? Expr::K::Null : Expr::K::String, b);
        e->text = t.text;
        return e;
    }
    case TokKind::Number: {
        ++p_;
        auto e = make(Expr::K::Number, b);
        e->text = t.text;
        return e;
    }
    case TokKind::Bind: {
        ++p_;
        auto e = make(Expr::K::Bind, b);
        e->text = t.text;
        return e;
    }
    case TokKind::Op:
        if (t.isOp("(")) {
            ++p_;
            // A parenthesis opens a subquery, a row such as (a, b), or plain grouping.
            if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                auto e = make(Expr::K::Subquery, b);
                e->sub = parseSelect();
                expectOp(")");
                finish(*e);
                return e;
            }
            // A single parenthesised expression has no node kind of its own; the inner node is
            // returned with its range widened.
            ExprP first = parseExpr();
            if (acceptOp(",")) {
                auto e = make(Expr::K::Row, b);
                e->args.push_back(std::move(first));
                do {
                    e->args.push_back(parseExpr());
                } while (acceptOp(","));
                expectOp(")");
                finish(*e);
                return e;
            }
            expectOp(")");
            // keep the parentheses in the source range (for names)
            first->tokBegin = b;
            first->tokEnd = p_;
            return first;
        }
        // A bare * becomes a Star node with no name, for example in SELECT *.
        if (t.isOp("*")) {
            ++p_;
            return make(Expr::K::Star, b);
        }
        // fail throws, so control never falls through into the Word case.
        fail(QStringLiteral("an expression"));
    case TokKind::Word:
    case TokKind::QuotedIdent:
        return parseNameOrCall();
    // The end of input breaks out of the switch and fails there.
    case TokKind::End:
        break;
    }
    fail(QStringLiteral("an expression"));
}

// Keywords with special syntax are matched first; everything else is read as a dotted name below.
ExprP Parser::parseNameOrCall()
{
    const int b = p_;
    const Token& t = peek();
    if (t.kind == TokKind::Word) {
        const QString& w = t.upper;
        if (w == QLatin1String("NULL")) {
            ++p_;
            return make(Expr::K::Null, b);
        }
        if (w == QLatin1String("CASE")) {
            ++p_;
            return parseCase(b);
        }
        if (w == QLatin1String("EXISTS")) {
            ++p_;
            expectOp("(");
            auto e = make(Expr::K::Exists, b);
            e->sub = parseSelect();
            expectOp(")");
            finish(*e);
            return e;
        }
        // DATE or TIMESTAMP counts as a literal only when a string follows; otherwise it falls
        // through to be read as a name. After p_ += 2, peek(-1) is the string token, and its text
        // is stored trimmed.
        if ((w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) && peek(1).kind == TokKind::String) {
            p_ += 2;
            auto e = make(Expr::K::DateLit, b);
            e->text = peek(-1).text.trimmed();
            return e;
        }
        if (w == QLatin1String("INTERVAL")) unsupported(QStringLiteral("INTERVAL literals"));
        if (w == QLatin1String("SELECT")) fail(QStringLiteral("\"(\" before a subquery"));
        // A reserved word cannot start a name or call. LOG is exempt so that LOG(...) still parses
        // as a function, even though LOG is reserved for LOG ERRORS.
        if (isReservedWord(w) && w != QLatin1String("LOG")) fail(QStringLiteral("an expression"));
        // Only the part of the type name before any "(" is kept. For example, a type read as
        // NUMBER(10,2) leaves text NUMBER.
        if (w == QLatin1String("CAST") && peek(1).isOp("(")) {
            p_ += 2;
            auto e = make(Expr::K::Cast, b);
            e->args.push_back(parseExpr());
            expectWord("AS");
            const QString type = parseTypeName();
            e->text = type.section(QLatin1Char('('), 0, 0).trimmed();
            expectOp(")");
            finish(*e);
            return e;
        }
        // The field must be a word token but is not checked against a list; it is stored
        // upper-cased.
        if (w == QLatin1String("EXTRACT") && peek(1).isOp("(")) {
            p_ += 2;
            auto e = make(Expr::K::Extract, b);
            if (peek().kind != TokKind::Word) fail(QStringLiteral("YEAR, MONTH, DAY, HOUR, MINUTE or SECOND"));
            e->text = peek().upper;
            ++p_;
            expectWord("FROM");
            e->args.push_back(parseExpr());
            expectOp(")");
            finish(*e);
            return e;
        }
        // The source is always args[0]. TRIM(LEADING 'x' FROM s) gives text LEADING and args [s,
        // 'x'], while TRIM(FROM s) and TRIM(s) both give [s]. The mode defaults to BOTH.
        if (w == QLatin1String("TRIM") && peek(1).isOp("(")) {
            p_ += 2;
            auto e = make(Expr::K::Trim, b);
            e->text = QStringLiteral("BOTH");
            if (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH")) {
                e->text = peek().upper;
                ++p_;
            }
            ExprP ch;
            if (acceptWord("FROM")) {
                e->args.push_back(parseExpr());
            } else {
                ExprP first = parseExpr();
                if (acceptWord("FROM")) {
                    e->args.push_back(parseExpr());
                    e->args.push_back(std::move(first));
                } else {
                    e->args.push_back(std::move(first));
                }
            }
            expectOp(")");
            finish(*e);
            return e;
        }
    }
    // A dotted name: column, sequence value, function or package routine.
    Name n;
    // Word parts are stored upper-cased and quoted parts verbatim, with one quoted flag per part.
    while (true) {
        const Token& x = peek();
        if (!isNameToken(x)) fail(QStringLiteral("a name"));
        n.parts << (x.kind == TokKind::Word ? x.upper : x.text);
        n.quoted.push_back(x.kind == TokKind::QuotedIdent);
        ++p_;
        // The ".*" check comes before the dotted-name check, so T.* becomes a Star node named T
        // instead of failing on "*" as a name.
        if (peek().isOp(".") && peek(1).isOp("*")) {
            p_ += 2;
            auto e = make(Expr::K::Star, b);
            e->name = n;
            return e;
        }
        if (peek().isOp(".") && isNameToken(peek(1))) {
            ++p_;
            continue;
        }
        break;
    }
    if (peek().isOp("@")) unsupported(QStringLiteral("database links"));
    // A sequence reference needs at least two parts and an unquoted last part. SEQ.NEXTVAL gives
    // SeqValue with text NEXTVAL and name SEQ, while a lone NEXTVAL or T."NEXTVAL" stays a Name.
    if (n.size() >= 2 && !n.quoted.back() && (n.last() == QLatin1String("NEXTVAL") || n.last() == QLatin1String("CURRVAL"))) {
        auto e = make(Expr::K::SeqValue, b);
        e->text = n.last();
        n.parts.removeLast();
        n.quoted.pop_back();
        e->name = n;
        return e;
    }
    // The call check runs before the pseudo-column check, so SYSDATE() parses as a Func. text
    // holds the joined dotted name.
    if (peek().isOp("(")) {
        auto e = make(Expr::K::Func, b);
        e->name = n;
        e->text = n.joined();
        return parseFunctionArgs(std::move(e));
    }
    // Pseudo-columns are recognised only as one unquoted part; T.ROWNUM or "USER" stays an
    // ordinary Name.
    if (n.size() == 1 && !n.quoted[0]) {
        const QString& w = n.parts[0];
        if (w == QLatin1String("SYSDATE") || w == QLatin1String("SYSTIMESTAMP") || w == QLatin1String("CURRENT_DATE")
            || w == QLatin1String("CURRENT_TIMESTAMP") || w == QLatin1String("LOCALTIMESTAMP"))
            return make(Expr::K::Sysdate, b);
        if (w == QLatin1String("USER")) return make(Expr::K::User, b);
        if (w == QLatin1String("ROWNUM")) return make(Expr::K::Rownum, b);
        if (w == QLatin1String("LEVEL") || w == QLatin1String("CONNECT_BY_ROOT"))
            unsupported(QStringLiteral("hierarchical queries (%1)").arg(w));
    }
    auto e = make(Expr::K::Name, b);
    e->name = n;
    // The Oracle outer-join marker arrives as a single "(+)" operator token.
    if (acceptOp("(+)")) e->outerMark = true;
    finish(*e);
    return e;
}

// F() gives no args. DISTINCT sets a flag and ALL is dropped. A * counts as starArg only when ")"
// follows it directly; otherwise it is parsed as an expression.
ExprP Parser::parseFunctionArgs(ExprP e)
{
    expectOp("(");
    if (acceptOp(")")) {
        finish(*e);
    } else {
        if (acceptWord("DISTINCT")) e->distinct = true;
        else acceptWord("ALL");
        if (peek().isOp("*") && peek(1).isOp(")")) {
            ++p_;
            e->starArg = true;
        } else {
            do {
                if (isNameToken(peek()) && peek(1).isOp("=>")) unsupported(QStringLiteral("named arguments"));
                e->args.push_back(parseExpr());
            } while (acceptOp(","));
        }
        expectOp(")");
        finish(*e);
    }
    if (peek().isWord("KEEP") || peek().isWord("WITHIN")) unsupported(QStringLiteral("%1 clauses").arg(peek().upper));
    // finish runs again after the OVER clause so the call's range covers it.
    if (peek().isWord("OVER")) {
        ++p_;
        e->over = parseOver();
        finish(*e);
    }
    return e;
}

// An empty OVER () is accepted with neither list. PARTITION BY must come before ORDER BY, and
// frames are refused.
std::unique_ptr<WindowSpec> Parser::parseOver()
{
    expectOp("(");
    auto w = std::make_unique<WindowSpec>();
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        do {
            w->partitionBy.push_back(parseExpr());
        } while (acceptOp(","));
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        w->orderBy = parseOrderList();
    }
    if (peek().isWord("ROWS") || peek().isWord("RANGE")) unsupported(QStringLiteral("window frames"));
    expectOp(")");
    return w;
}

// Args are laid out as an optional operand, then WHEN/THEN pairs, then an optional ELSE value. For
// example, CASE x WHEN 1 THEN 'a' ELSE 'b' END sets hasOperand and hasElse with args [x, 1, 'a',
// 'b']; at least one WHEN is required.
ExprP Parser::parseCase(int b)
{
    auto e = make(Expr::K::Case, b);
    if (!peek().isWord("WHEN")) {
        e->hasOperand = true;
        e->args.push_back(parseExpr());
    }
    if (!peek().isWord("WHEN")) fail(QStringLiteral("WHEN"));
    while (acceptWord("WHEN")) {
        e->args.push_back(parseExpr());
        expectWord("THEN");
        e->args.push_back(parseExpr());
    }
    if (acceptWord("ELSE")) {
        e->hasElse = true;
        e->args.push_back(parseExpr());
    }
    expectWord("END");
    finish(*e);
    return e;
}

// nulls is left at its default unless NULLS is given: FIRST sets 1 and LAST sets 2. ASC is
// accepted but sets nothing.
std::vector<OrderItem> Parser::parseOrderList()
{
    std::vector<OrderItem> out;
    do {
        OrderItem o;
        o.expr = parseExpr();
        if (acceptWord("DESC")) o.desc = true;
        else acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST")) o.nulls = 1;
            else if (acceptWord("LAST")) o.nulls = 2;
            else fail(QStringLiteral("FIRST or LAST"));
        }
        out.push_back(std::move(o));
    } while (acceptOp(","));
    return out;
}

}  // namespace arven::sql::tr
