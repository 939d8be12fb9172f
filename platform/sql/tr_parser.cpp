// The parser: tokens -> syntax tree (tr_ast.h). Grammar, by precedence:
// OR < AND < NOT < comparison (=, <>, <, >, <=, >=, [NOT] LIKE / IN /
// BETWEEN, IS [NOT] NULL) < + - || < * / < unary - + < primary.
#include "platform/sql/tr_parser.h"

#include "platform/data/errors.h"

#include <QSet>

namespace arven::sql::tr {

namespace {

const QSet<QString>& reserved()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* w :
             {"FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START",
              "INTO", "FOR", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING", "SET",
              "VALUES", "AND", "OR", "NOT", "IS", "NULL", "LIKE", "BETWEEN", "IN", "AS", "SELECT", "THEN", "WHEN",
              "ELSE", "END", "ASC", "DESC", "NULLS", "BY", "WITH", "RETURNING", "FETCH", "OFFSET", "LIMIT", "MODEL",
              "PIVOT", "UNPIVOT", "WINDOW", "DISTINCT", "ALL", "ANY", "SOME", "CASE", "EXISTS", "PRIOR", "ESCAPE",
              "OUTER", "LOG", "ERRORS", "PARTITION", "SAMPLE"})
            r.insert(QString::fromLatin1(w));
        return r;
    }();
    return s;
}

bool isNameToken(const Token& t) { return t.kind == TokKind::Word || t.kind == TokKind::QuotedIdent; }

QString describe(const Token& t)
{
    switch (t.kind) {
    case TokKind::End: return QStringLiteral("the end of the statement");
    case TokKind::String: return QStringLiteral("'%1'").arg(t.text.left(40));
    case TokKind::QuotedIdent: return QStringLiteral("\"%1\"").arg(t.text);
    case TokKind::Bind: return QStringLiteral(":%1").arg(t.text);
    default: return QStringLiteral("\"%1\"").arg(t.text);
    }
}

}  // namespace

bool isReservedWord(const QString& upper) { return reserved().contains(upper); }

const Token& Parser::peek(int k) const
{
    const int i = p_ + k;
    if (i < 0) return t_.front();
    if (i >= static_cast<int>(t_.size())) return t_.back();
    return t_[i];
}

void Parser::fail(const QString& expected) const
{
    const Token& t = peek();
    throw EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended: expected %1 but found %2 at position %3")
                             .arg(expected, describe(t))
                             .arg(t.pos + 1));
}

void Parser::unsupported(const QString& what) const
{
    throw EDatabaseError(QStringLiteral("ORA-03001: unimplemented feature: %1 (at position %2)").arg(what).arg(peek().pos + 1));
}

void Parser::expectEnd()
{
    acceptOp(";");
    if (peek().kind != TokKind::End) fail(QStringLiteral("the end of the statement"));
}

bool Parser::acceptWord(const char* w)
{
    if (peek().isWord(w)) {
        ++p_;
        return true;
    }
    return false;
}

bool Parser::acceptOp(const char* o)
{
    if (peek().isOp(o)) {
        ++p_;
        return true;
    }
    return false;
}

void Parser::expectWord(const char* w)
{
    if (!acceptWord(w)) fail(QString::fromLatin1(w));
}

void Parser::expectOp(const char* o)
{
    if (!acceptOp(o)) fail(QStringLiteral("\"%1\"").arg(QLatin1String(o)));
}

ExprP Parser::make(Expr::K k, int begin)
{
    auto e = std::make_unique<Expr>();
    e->k = k;
    e->tokBegin = begin;
    e->tokEnd = p_;
    return e;
}

// ---------------------------------------------------------------------------
// Expressions

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 150;

Parser::DepthGuard::DepthGuard(Parser& p) : p_(p)
{
    if (++p_.depth_ > kMaxDepth) {
        --p_.depth_;
        throw EDatabaseError(QStringLiteral("ORA-01003: statement nested too deeply (at position %1)").arg(p.peek().pos + 1));
    }
}

ExprP Parser::parseExpr()
{
    DepthGuard g(*this);
    return parseOr();
}

ExprP Parser::parseOr()
{
    const int b = p_;
    ExprP l = parseAnd();
    if (!peek().isWord("OR")) return l;
    auto e = make(Expr::K::Or, b);
    e->args.push_back(std::move(l));
    while (acceptWord("OR")) e->args.push_back(parseAnd());
    finish(*e);
    return e;
}

ExprP Parser::parseAnd()
{
    const int b = p_;
    ExprP l = parseNot();
    if (!peek().isWord("AND")) return l;
    auto e = make(Expr::K::And, b);
    e->args.push_back(std::move(l));
    while (acceptWord("AND")) e->args.push_back(parseNot());
    finish(*e);
    return e;
}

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

ExprP Parser::parseComparison()
{
    const int b = p_;
    ExprP l = parseAdditive();
    const Token& t = peek();
    if (t.kind == TokKind::Op
        && (t.upper == QLatin1String("=") || t.upper == QLatin1String("<>") || t.upper == QLatin1String("<")
            || t.upper == QLatin1String(">") || t.upper == QLatin1String("<=") || t.upper == QLatin1String(">="))) {
        ++p_;
        auto e = make(Expr::K::Compare, b);
        e->text = t.upper;
        e->args.push_back(std::move(l));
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
    if (peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN"))) {
        neg = true;
        ++p_;
    }
    if (acceptWord("LIKE")) {
        auto e = make(Expr::K::Like, b);
        e->negated = neg;
        e->args.push_back(std::move(l));
        e->args.push_back(parseAdditive());
        if (acceptWord("ESCAPE")) e->args.push_back(parseAdditive());
        finish(*e);
        return e;
    }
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
            if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                auto e = make(Expr::K::Subquery, b);
                e->sub = parseSelect();
                expectOp(")");
                finish(*e);
                return e;
            }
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
        if (t.isOp("*")) {
            ++p_;
            return make(Expr::K::Star, b);
        }
        fail(QStringLiteral("an expression"));
    case TokKind::Word:
    case TokKind::QuotedIdent:
        return parseNameOrCall();
    case TokKind::End:
        break;
    }
    fail(QStringLiteral("an expression"));
}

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
        if ((w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) && peek(1).kind == TokKind::String) {
            p_ += 2;
            auto e = make(Expr::K::DateLit, b);
            e->text = peek(-1).text.trimmed();
            return e;
        }
        if (w == QLatin1String("INTERVAL")) unsupported(QStringLiteral("INTERVAL literals"));
        if (w == QLatin1String("SELECT")) fail(QStringLiteral("\"(\" before a subquery"));
        if (isReservedWord(w) && w != QLatin1String("LOG")) fail(QStringLiteral("an expression"));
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
    while (true) {
        const Token& x = peek();
        if (!isNameToken(x)) fail(QStringLiteral("a name"));
        n.parts << (x.kind == TokKind::Word ? x.upper : x.text);
        n.quoted.push_back(x.kind == TokKind::QuotedIdent);
        ++p_;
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
    if (n.size() >= 2 && !n.quoted.back() && (n.last() == QLatin1String("NEXTVAL") || n.last() == QLatin1String("CURRVAL"))) {
        auto e = make(Expr::K::SeqValue, b);
        e->text = n.last();
        n.parts.removeLast();
        n.quoted.pop_back();
        e->name = n;
        return e;
    }
    if (peek().isOp("(")) {
        auto e = make(Expr::K::Func, b);
        e->name = n;
        e->text = n.joined();
        return parseFunctionArgs(std::move(e));
    }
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
    if (acceptOp("(+)")) e->outerMark = true;
    finish(*e);
    return e;
}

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
    if (peek().isWord("OVER")) {
        ++p_;
        e->over = parseOver();
        finish(*e);
    }
    return e;
}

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

// ---------------------------------------------------------------------------
// SELECT

SelectP Parser::parseSelect()
{
    DepthGuard g(*this);
    auto s = std::make_unique<Select>();
    if (acceptWord("WITH")) {
        do {
            WithItem w;
            if (!isNameToken(peek())) fail(QStringLiteral("a name"));
            w.name.parts << (peek().kind == TokKind::Word ? peek().upper : peek().text);
            w.name.quoted.push_back(peek().kind == TokKind::QuotedIdent);
            ++p_;
            if (acceptOp("(")) {
                parseIdentList(w.columns, w.columnsQuoted);
                expectOp(")");
            }
            expectWord("AS");
            expectOp("(");
            w.select = parseSelect();
            expectOp(")");
            s->with.push_back(std::move(w));
        } while (acceptOp(","));
    }
    s->terms.push_back(parseTerm());
    while (true) {
        QString op;
        if (acceptWord("UNION")) op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
        else if (acceptWord("INTERSECT")) op = QStringLiteral("INTERSECT");
        else if (acceptWord("MINUS") || acceptWord("EXCEPT")) op = QStringLiteral("MINUS");
        else break;
        SelectTerm t = parseTerm();
        t.op = op;
        s->terms.push_back(std::move(t));
    }
    if (peek().isWord("ORDER")) {
        ++p_;
        acceptWord("SIBLINGS");
        expectWord("BY");
        s->orderBy = parseOrderList();
    }
    if (acceptWord("FOR")) {
        // FOR UPDATE [OF cols] [NOWAIT | WAIT n | SKIP LOCKED]: SQLite's
        // writer lock serialises writers, so the row locks are dropped.
        expectWord("UPDATE");
        if (acceptWord("OF")) {
            do {
                parseNameOrCall();
            } while (acceptOp(","));
        }
        if (acceptWord("NOWAIT")) {
        } else if (acceptWord("WAIT")) {
            if (peek().kind != TokKind::Number) fail(QStringLiteral("a number"));
            ++p_;
        } else if (acceptWord("SKIP")) {
            expectWord("LOCKED");
        }
    }
    if (peek().isWord("OFFSET") || peek().isWord("FETCH")) unsupported(QStringLiteral("OFFSET / FETCH"));
    return s;
}

SelectTerm Parser::parseTerm()
{
    SelectTerm t;
    if (peek().isOp("(")) {
        ++p_;
        t.paren = parseSelect();
        expectOp(")");
        return t;
    }
    t.block = parseQueryBlock();
    return t;
}

std::unique_ptr<QueryBlock> Parser::parseQueryBlock()
{
    auto q = std::make_unique<QueryBlock>();
    q->tokBegin = p_;
    expectWord("SELECT");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) q->distinct = true;
    else acceptWord("ALL");
    do {
        SelectItem it;
        it.tokBegin = p_;
        it.expr = parseExpr();
        it.tokEnd = p_;
        parseAlias(it.alias, it.aliasQuoted, true);
        q->items.push_back(std::move(it));
    } while (acceptOp(","));
    if (peek().isWord("INTO")) unsupported(QStringLiteral("SELECT ... INTO outside a PL/SQL block"));
    expectWord("FROM");
    do {
        q->from.push_back(parseFromItem());
    } while (acceptOp(","));
    if (acceptWord("WHERE")) q->where = parseExpr();
    if (peek().isWord("CONNECT") || peek().isWord("START")) unsupported(QStringLiteral("hierarchical queries (CONNECT BY)"));
    if (peek().isWord("GROUP")) {
        ++p_;
        expectWord("BY");
        do {
            q->groupBy.push_back(parseExpr());
        } while (acceptOp(","));
    }
    if (acceptWord("HAVING")) q->having = parseExpr();
    return q;
}

void Parser::parseAlias(QString& alias, bool& quoted, bool allowBare)
{
    if (acceptWord("AS")) {
        if (!isNameToken(peek())) fail(QStringLiteral("an alias"));
    } else if (!(peek().kind == TokKind::QuotedIdent
                 || (allowBare && peek().kind == TokKind::Word && !isReservedWord(peek().upper)))) {
        return;
    }
    const Token& t = peek();
    alias = t.kind == TokKind::Word ? t.upper : t.text;
    quoted = t.kind == TokKind::QuotedIdent;
    ++p_;
}

TableRefP Parser::parseFromItem()
{
    TableRefP left = parseTablePrimary();
    while (true) {
        QString type;
        const int save = p_;
        if (acceptWord("JOIN")) type = QStringLiteral("JOIN");
        else if (acceptWord("INNER")) { expectWord("JOIN"); type = QStringLiteral("JOIN"); }
        else if (acceptWord("LEFT")) { acceptWord("OUTER"); expectWord("JOIN"); type = QStringLiteral("LEFT JOIN"); }
        else if (acceptWord("RIGHT")) { acceptWord("OUTER"); expectWord("JOIN"); type = QStringLiteral("RIGHT JOIN"); }
        else if (acceptWord("FULL")) { acceptWord("OUTER"); expectWord("JOIN"); type = QStringLiteral("FULL JOIN"); }
        else if (acceptWord("CROSS")) { expectWord("JOIN"); type = QStringLiteral("CROSS JOIN"); }
        else if (acceptWord("NATURAL")) {
            QString inner = QStringLiteral("JOIN");
            if (acceptWord("LEFT")) { acceptWord("OUTER"); inner = QStringLiteral("LEFT JOIN"); }
            else acceptWord("INNER");
            expectWord("JOIN");
            type = QStringLiteral("NATURAL ") + inner;
        } else break;
        Q_UNUSED(save);
        auto j = std::make_unique<TableRef>();
        j->k = TableRef::K::Join;
        j->tokBegin = left->tokBegin;
        j->joinType = type;
        j->left = std::move(left);
        j->right = parseTablePrimary();
        if (type != QLatin1String("CROSS JOIN") && !type.startsWith(QLatin1String("NATURAL"))) {
            if (acceptWord("ON")) {
                j->on = parseExpr();
            } else if (acceptWord("USING")) {
                expectOp("(");
                parseIdentList(j->usingCols, j->usingQuoted);
                expectOp(")");
            } else {
                fail(QStringLiteral("ON or USING"));
            }
        }
        left = std::move(j);
    }
    return left;
}

TableRefP Parser::parseTablePrimary()
{
    DepthGuard g(*this);
    auto r = std::make_unique<TableRef>();
    r->tokBegin = p_;
    if (acceptOp("(")) {
        if (peek().isWord("SELECT") || peek().isWord("WITH")) {
            r->k = TableRef::K::Subquery;
            r->sub = parseSelect();
            expectOp(")");
        } else {
            unsupported(QStringLiteral("parenthesised joins"));
        }
    } else {
        if (peek().isWord("TABLE") && peek(1).isOp("(")) unsupported(QStringLiteral("TABLE() collections"));
        if (peek().isWord("LATERAL")) unsupported(QStringLiteral("LATERAL"));
        r->k = TableRef::K::Table;
        r->table = parseTableName();
    }
    if (peek().isWord("SAMPLE") || peek().isWord("PARTITION")) unsupported(peek().upper);
    parseAlias(r->alias, r->aliasQuoted, true);
    return r;
}

Name Parser::parseTableName()
{
    Name n;
    while (true) {
        const Token& x = peek();
        if (!isNameToken(x)) fail(QStringLiteral("a table name"));
        n.parts << (x.kind == TokKind::Word ? x.upper : x.text);
        n.quoted.push_back(x.kind == TokKind::QuotedIdent);
        ++p_;
        if (peek().isOp(".") && isNameToken(peek(1))) {
            ++p_;
            continue;
        }
        break;
    }
    if (n.size() > 2) fail(QStringLiteral("a table name of at most two parts (SCHEMA.TABLE)"));
    if (peek().isOp("@")) unsupported(QStringLiteral("database links"));
    return n;
}

void Parser::parseIdentList(QStringList& names, std::vector<bool>& quoted)
{
    do {
        const Token& x = peek();
        if (!isNameToken(x)) fail(QStringLiteral("a column name"));
        // a qualified column (T.COL) keeps its last part
        QString name = x.kind == TokKind::Word ? x.upper : x.text;
        bool q = x.kind == TokKind::QuotedIdent;
        ++p_;
        while (peek().isOp(".") && isNameToken(peek(1))) {
            ++p_;
            name = peek().kind == TokKind::Word ? peek().upper : peek().text;
            q = peek().kind == TokKind::QuotedIdent;
            ++p_;
        }
        names << name;
        quoted.push_back(q);
    } while (acceptOp(","));
}

// ---------------------------------------------------------------------------
// DML

Insert Parser::parseInsert()
{
    Insert ins;
    expectWord("INTO");
    ins.table = parseTableName();
    QString alias;
    bool q = false;
    if (!peek().isWord("VALUES") && !peek().isWord("SELECT") && !peek().isWord("WITH")) parseAlias(alias, q, true);
    if (peek().isOp("(") && !(peek(1).isWord("SELECT") || peek(1).isWord("WITH"))) {
        ++p_;
        parseIdentList(ins.columns, ins.columnsQuoted);
        expectOp(")");
    }
    if (acceptWord("VALUES")) {
        expectOp("(");
        std::vector<ExprP> row;
        do {
            row.push_back(parseExpr());
        } while (acceptOp(","));
        expectOp(")");
        ins.values.push_back(std::move(row));
    } else if (peek().isWord("SELECT") || peek().isWord("WITH")) {
        ins.select = parseSelect();
    } else if (peek().isOp("(") && (peek(1).isWord("SELECT") || peek(1).isWord("WITH"))) {
        ++p_;
        ins.select = parseSelect();
        expectOp(")");
    } else {
        fail(QStringLiteral("VALUES or SELECT"));
    }
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    if (peek().isWord("LOG")) unsupported(QStringLiteral("LOG ERRORS"));
    expectEnd();
    return ins;
}

Update Parser::parseUpdate()
{
    Update u;
    u.table = parseTableName();
    if (!peek().isWord("SET")) parseAlias(u.alias, u.aliasQuoted, true);
    expectWord("SET");
    do {
        Assignment a;
        if (acceptOp("(")) {
            parseIdentList(a.columns, a.columnsQuoted);
            expectOp(")");
            expectOp("=");
            const int b = p_;
            expectOp("(");
            auto e = make(Expr::K::Subquery, b);
            e->sub = parseSelect();
            expectOp(")");
            finish(*e);
            a.value = std::move(e);
        } else {
            QStringList one;
            std::vector<bool> oq;
            const Token& x = peek();
            if (!isNameToken(x)) fail(QStringLiteral("a column name"));
            QString name = x.kind == TokKind::Word ? x.upper : x.text;
            bool q = x.kind == TokKind::QuotedIdent;
            ++p_;
            while (peek().isOp(".") && isNameToken(peek(1))) {
                ++p_;
                name = peek().kind == TokKind::Word ? peek().upper : peek().text;
                q = peek().kind == TokKind::QuotedIdent;
                ++p_;
            }
            a.columns << name;
            a.columnsQuoted.push_back(q);
            expectOp("=");
            if (peek().isWord("DEFAULT")) unsupported(QStringLiteral("SET column = DEFAULT"));
            a.value = parseExpr();
        }
        u.set.push_back(std::move(a));
    } while (acceptOp(","));
    if (acceptWord("WHERE")) {
        if (peek().isWord("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF outside a PL/SQL block"));
        u.where = parseExpr();
    }
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    expectEnd();
    return u;
}

Delete Parser::parseDelete()
{
    Delete d;
    acceptWord("FROM");
    d.table = parseTableName();
    if (!peek().isWord("WHERE")) parseAlias(d.alias, d.aliasQuoted, true);
    if (acceptWord("WHERE")) {
        if (peek().isWord("CURRENT")) unsupported(QStringLiteral("WHERE CURRENT OF outside a PL/SQL block"));
        d.where = parseExpr();
    }
    if (peek().isWord("RETURNING")) unsupported(QStringLiteral("RETURNING ... INTO outside a PL/SQL block"));
    expectEnd();
    return d;
}

// ---------------------------------------------------------------------------
// DDL

QString Parser::parseTypeName()
{
    // NUMBER[(p[,s])], VARCHAR2(n [BYTE|CHAR]), DOUBLE PRECISION, LONG RAW,
    // TIMESTAMP[(n)] [WITH [LOCAL] TIME ZONE], CHARACTER VARYING(n) ...
    if (peek().kind != TokKind::Word) fail(QStringLiteral("a data type"));
    QString base = peek().upper;
    ++p_;
    if (base == QLatin1String("DOUBLE") && acceptWord("PRECISION")) base = QStringLiteral("DOUBLE PRECISION");
    else if (base == QLatin1String("LONG") && acceptWord("RAW")) base = QStringLiteral("LONG RAW");
    else if (base == QLatin1String("CHARACTER") && acceptWord("VARYING")) base = QStringLiteral("VARCHAR2");
    else if (base == QLatin1String("CHAR") && acceptWord("VARYING")) base = QStringLiteral("VARCHAR2");
    static const QSet<QString> known = {
        QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("DEC"),
        QStringLiteral("INTEGER"), QStringLiteral("INT"), QStringLiteral("SMALLINT"), QStringLiteral("FLOAT"),
        QStringLiteral("REAL"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("BINARY_FLOAT"),
        QStringLiteral("BINARY_DOUBLE"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
        QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"), QStringLiteral("NCHAR"), QStringLiteral("CHARACTER"),
        QStringLiteral("DATE"), QStringLiteral("TIMESTAMP"), QStringLiteral("CLOB"), QStringLiteral("NCLOB"),
        QStringLiteral("BLOB"), QStringLiteral("RAW"), QStringLiteral("LONG"), QStringLiteral("LONG RAW")};
    if (!known.contains(base)) {
        --p_;
        fail(QStringLiteral("a data type"));
    }
    if (base == QLatin1String("DEC")) base = QStringLiteral("DECIMAL");
    QString out = base;
    if (acceptOp("(")) {
        QString prec;
        if (acceptOp("*")) prec = QStringLiteral("38");
        else if (peek().kind == TokKind::Number) { prec = peek().text; ++p_; }
        else fail(QStringLiteral("a precision"));
        QString scale;
        if (acceptOp(",")) {
            scale = QString::number(parseSignedInteger());
        }
        if (!acceptWord("BYTE")) acceptWord("CHAR");
        expectOp(")");
        out += QLatin1Char('(') + prec + (scale.isEmpty() ? QString() : QLatin1Char(',') + scale) + QLatin1Char(')');
    }
    if (base == QLatin1String("TIMESTAMP") && acceptWord("WITH")) {
        acceptWord("LOCAL");
        expectWord("TIME");
        expectWord("ZONE");
    }
    return out;
}

qint64 Parser::parseSignedInteger()
{
    bool neg = false;
    if (acceptOp("-")) neg = true;
    else acceptOp("+");
    if (peek().kind != TokKind::Number) fail(QStringLiteral("an integer"));
    bool ok = false;
    const qint64 v = peek().text.toLongLong(&ok);
    if (!ok) fail(QStringLiteral("an integer"));
    ++p_;
    return neg ? -v : v;
}

void Parser::parseColumnConstraints(ColumnDef& c)
{
    while (true) {
        if (acceptWord("CONSTRAINT")) {
            if (!isNameToken(peek())) fail(QStringLiteral("a constraint name"));
            ++p_;
        }
        if (acceptWord("NOT")) {
            expectWord("NULL");
            c.constraints << QStringLiteral("NOT NULL");
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            c.constraints << QStringLiteral("PRIMARY KEY");
        } else if (acceptWord("UNIQUE")) {
            c.constraints << QStringLiteral("UNIQUE");
        } else if (acceptWord("CHECK")) {
            expectOp("(");
            c.checks.push_back(parseExpr());
            expectOp(")");
        } else if (acceptWord("REFERENCES")) {
            ColumnDef::Ref r;
            r.table = parseTableName();
            if (acceptOp("(")) {
                parseIdentList(r.cols, r.colsQuoted);
                expectOp(")");
            }
            if (acceptWord("ON")) {
                expectWord("DELETE");
                if (acceptWord("CASCADE")) r.onDelete = QStringLiteral("CASCADE");
                else { expectWord("SET"); expectWord("NULL"); r.onDelete = QStringLiteral("SET NULL"); }
            }
            c.references.push_back(std::move(r));
        } else if (acceptWord("DEFAULT")) {
            c.defaultExpr = parseExpr();
        } else if (acceptWord("ENABLE") || acceptWord("DISABLE")) {
            unsupported(QStringLiteral("ENABLE / DISABLE constraint states"));
        } else {
            break;
        }
        // constraint state words that change nothing here
        while (acceptWord("DEFERRABLE") || acceptWord("NOVALIDATE") || acceptWord("VALIDATE")) {
        }
        if (acceptWord("USING")) {
            expectWord("INDEX");
            skipPhysicalAttributes();
        }
    }
}

ColumnDef Parser::parseColumnDef()
{
    ColumnDef c;
    const Token& x = peek();
    if (!isNameToken(x)) fail(QStringLiteral("a column name"));
    c.name = x.kind == TokKind::Word ? x.upper : x.text;
    c.quoted = x.kind == TokKind::QuotedIdent;
    ++p_;
    c.type = parseTypeName();
    if (acceptWord("DEFAULT")) c.defaultExpr = parseExpr();
    parseColumnConstraints(c);
    return c;
}

TableConstraint Parser::parseTableConstraint()
{
    TableConstraint tc;
    if (acceptWord("CONSTRAINT")) {
        if (!isNameToken(peek())) fail(QStringLiteral("a constraint name"));
        tc.name = peek().kind == TokKind::Word ? peek().upper : peek().text;
        ++p_;
    }
    if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        tc.kind = QStringLiteral("PRIMARY KEY");
    } else if (acceptWord("UNIQUE")) {
        tc.kind = QStringLiteral("UNIQUE");
    } else if (acceptWord("FOREIGN")) {
        expectWord("KEY");
        tc.kind = QStringLiteral("FOREIGN KEY");
    } else if (acceptWord("CHECK")) {
        tc.kind = QStringLiteral("CHECK");
        expectOp("(");
        tc.check = parseExpr();
        expectOp(")");
        return tc;
    } else {
        fail(QStringLiteral("PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK"));
    }
    expectOp("(");
    parseIdentList(tc.cols, tc.colsQuoted);
    expectOp(")");
    if (tc.kind == QLatin1String("FOREIGN KEY")) {
        expectWord("REFERENCES");
        tc.refTable = parseTableName();
        if (acceptOp("(")) {
            parseIdentList(tc.refCols, tc.refColsQuoted);
            expectOp(")");
        }
        if (acceptWord("ON")) {
            expectWord("DELETE");
            if (acceptWord("CASCADE")) tc.onDelete = QStringLiteral("CASCADE");
            else { expectWord("SET"); expectWord("NULL"); tc.onDelete = QStringLiteral("SET NULL"); }
        }
    }
    if (peek().isWord("ENABLE") || peek().isWord("DISABLE")) unsupported(QStringLiteral("ENABLE / DISABLE constraint states"));
    if (acceptWord("USING")) {
        expectWord("INDEX");
        skipPhysicalAttributes();
    }
    return tc;
}

void Parser::skipPhysicalAttributes()
{
    // Storage words of Oracle's DDL that mean nothing to one SQLite file.
    while (true) {
        if (acceptWord("TABLESPACE")) {
            if (!isNameToken(peek())) fail(QStringLiteral("a tablespace name"));
            ++p_;
        } else if (acceptWord("PCTFREE") || acceptWord("PCTUSED") || acceptWord("INITRANS") || acceptWord("MAXTRANS")) {
            if (peek().kind != TokKind::Number) fail(QStringLiteral("a number"));
            ++p_;
        } else if (peek().isWord("STORAGE") && peek(1).isOp("(")) {
            p_ += 2;
            int depth = 1;
            while (depth > 0) {
                if (peek().kind == TokKind::End) fail(QStringLiteral("\")\""));
                if (peek().isOp("(")) ++depth;
                if (peek().isOp(")")) --depth;
                ++p_;
            }
        } else if (acceptWord("LOGGING") || acceptWord("NOLOGGING") || acceptWord("NOCOMPRESS") || acceptWord("COMPRESS")
                   || acceptWord("NOPARALLEL") || acceptWord("MONITORING") || acceptWord("NOMONITORING")
                   || acceptWord("NOCACHE") || acceptWord("CACHE")) {
        } else if (acceptWord("PARALLEL")) {
            if (peek().kind == TokKind::Number) ++p_;
        } else if (acceptWord("SEGMENT")) {
            expectWord("CREATION");
            if (!acceptWord("IMMEDIATE")) expectWord("DEFERRED");
        } else {
            return;
        }
    }
}

CreateTable Parser::parseCreateTable(bool globalTemporary)
{
    CreateTable ct;
    ct.globalTemporary = globalTemporary;
    ct.name = parseTableName();
    if (acceptWord("AS")) {
        ct.asSelect = parseSelect();
        expectEnd();
        return ct;
    }
    expectOp("(");
    do {
        if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE")
            || peek().isWord("FOREIGN") || peek().isWord("CHECK")) {
            ct.constraints.push_back(parseTableConstraint());
        } else {
            ct.columns.push_back(parseColumnDef());
        }
    } while (acceptOp(","));
    expectOp(")");
    if (acceptWord("ON")) {
        if (!globalTemporary) fail(QStringLiteral("the end of the statement"));
        expectWord("COMMIT");
        if (acceptWord("PRESERVE")) ct.onCommitPreserve = true;
        else expectWord("DELETE");
        expectWord("ROWS");
    }
    skipPhysicalAttributes();
    if (acceptWord("AS")) {
        unsupported(QStringLiteral("CREATE TABLE with both columns and AS SELECT"));
    }
    expectEnd();
    return ct;
}

CreateView Parser::parseCreateView(bool orReplace)
{
    CreateView v;
    v.orReplace = orReplace;
    v.name = parseTableName();
    if (acceptOp("(")) {
        parseIdentList(v.columns, v.columnsQuoted);
        expectOp(")");
    }
    expectWord("AS");
    v.select = parseSelect();
    if (acceptWord("WITH")) {
        if (acceptWord("READ")) expectWord("ONLY");
        else { expectWord("CHECK"); expectWord("OPTION"); }
    }
    expectEnd();
    return v;
}

CreateSequence Parser::parseCreateSequence()
{
    CreateSequence s;
    s.name = parseTableName();
    while (!atEnd()) {
        if (acceptWord("START")) {
            expectWord("WITH");
            s.start = parseSignedInteger();
            s.hasStart = true;
        } else if (acceptWord("INCREMENT")) {
            expectWord("BY");
            s.increment = parseSignedInteger();
            if (s.increment == 0) fail(QStringLiteral("a non-zero increment"));
        } else if (acceptWord("MINVALUE")) {
            s.minValue = parseSignedInteger();
            s.hasMin = true;
        } else if (acceptWord("MAXVALUE")) {
            parseSignedInteger();
        } else if (acceptWord("CACHE")) {
            parseSignedInteger();
        } else if (acceptWord("NOMINVALUE") || acceptWord("NOMAXVALUE") || acceptWord("NOCACHE") || acceptWord("NOCYCLE")
                   || acceptWord("ORDER") || acceptWord("NOORDER")) {
        } else if (peek().isWord("CYCLE")) {
            unsupported(QStringLiteral("CYCLE sequences"));
        } else {
            fail(QStringLiteral("a sequence option"));
        }
    }
    expectEnd();
    if (!s.hasStart) s.start = s.hasMin ? s.minValue : 1;
    return s;
}

CreateIndex Parser::parseCreateIndex(bool unique)
{
    CreateIndex ix;
    ix.unique = unique;
    ix.name = parseTableName();
    expectWord("ON");
    ix.table = parseTableName();
    expectOp("(");
    ix.columns = parseOrderList();
    expectOp(")");
    skipPhysicalAttributes();
    acceptWord("ONLINE");
    expectEnd();
    return ix;
}

Drop Parser::parseDrop()
{
    Drop d;
    if (acceptWord("TABLE")) d.what = QStringLiteral("TABLE");
    else if (acceptWord("VIEW")) d.what = QStringLiteral("VIEW");
    else if (acceptWord("SEQUENCE")) d.what = QStringLiteral("SEQUENCE");
    else if (acceptWord("INDEX")) d.what = QStringLiteral("INDEX");
    else fail(QStringLiteral("TABLE, VIEW, SEQUENCE or INDEX"));
    d.name = parseTableName();
    if (d.what == QLatin1String("TABLE")) {
        if (acceptWord("CASCADE")) expectWord("CONSTRAINTS");
        acceptWord("PURGE");
    } else if (d.what == QLatin1String("VIEW")) {
        if (acceptWord("CASCADE")) expectWord("CONSTRAINTS");
    }
    expectEnd();
    return d;
}

AlterTableAdd Parser::parseAlterTableAdd()
{
    AlterTableAdd a;
    a.table = parseTableName();
    if (!acceptWord("ADD")) unsupported(QStringLiteral("ALTER TABLE other than ADD columns"));
    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("FOREIGN") || peek().isWord("UNIQUE")
        || peek().isWord("CHECK"))
        unsupported(QStringLiteral("ALTER TABLE ADD CONSTRAINT"));
    if (acceptOp("(")) {
        do {
            a.columns.push_back(parseColumnDef());
        } while (acceptOp(","));
        expectOp(")");
    } else {
        a.columns.push_back(parseColumnDef());
    }
    expectEnd();
    return a;
}

}  // namespace arven::sql::tr
