// Parsing queries: WITH, UNION / INTERSECT / MINUS, ORDER BY, FOR UPDATE,
// query blocks (select list, FROM with joins and subqueries, WHERE, GROUP BY,
// HAVING, CONNECT BY refused) and table names. Emitted by tr_select.cpp.
#include "platform/sql/tr_parser.h"

namespace arven::sql::tr {

// Each WITH item has a one-part name, an optional column list, and a parenthesised query parsed
// recursively, so an inner query may have its own WITH.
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
    // Set operators produce a flat list read left to right: A UNION B MINUS C gives terms [A,
    // B(UNION), C(MINUS)] with no extra binding for INTERSECT. The first term's op stays empty,
    // and EXCEPT is stored as MINUS.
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
    // ORDER SIBLINGS BY is accepted with SIBLINGS dropped. The order list belongs to the whole
    // query, after all set terms.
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
        // The OF columns are parsed only to move past them; nothing is stored.
        if (acceptWord("OF")) {
            do {
                parseNameOrCall();
            } while (acceptOp(","));
        }
        if (acceptWord("NOWAIT")) {
        } else if (acceptWord("WAIT")) {
            // WAIT must be followed by a number token.
            if (peek().kind != TokKind::Number) fail(QStringLiteral("a number"));
            ++p_;
        } else if (acceptWord("SKIP")) {
            expectWord("LOCKED");
        }
    }
    if (peek().isWord("OFFSET") || peek().isWord("FETCH")) unsupported(QStringLiteral("OFFSET / FETCH"));
    return s;
}

// Exactly one of paren or block is set: paren for a parenthesised query, block otherwise.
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
    // The block's range starts at SELECT itself.
    q->tokBegin = p_;
    expectWord("SELECT");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) q->distinct = true;
    else acceptWord("ALL");
    do {
        SelectItem it;
        // The item range covers only the expression, not its alias.
        it.tokBegin = p_;
        it.expr = parseExpr();
        it.tokEnd = p_;
        // Without AS, a bare word is taken as an alias only if it is not reserved. In SELECT a b
        // FROM t, b becomes alias B, while in SELECT a FROM t, FROM is left alone.
        parseAlias(it.alias, it.aliasQuoted, true);
        q->items.push_back(std::move(it));
    } while (acceptOp(","));
    if (peek().isWord("INTO")) unsupported(QStringLiteral("SELECT ... INTO outside a PL/SQL block"));
    // FROM is mandatory; a query block without it fails here.
    expectWord("FROM");
    do {
        q->from.push_back(parseFromItem());
    } while (acceptOp(","));
    if (acceptWord("WHERE")) q->where = parseExpr();
    // CONNECT BY and START WITH are refused after WHERE, where they would appear.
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
    // After AS, any name token is accepted. Without AS, a quoted identifier is always accepted,
    // and a bare word only if allowed and unreserved. When nothing matches, alias and quoted are
    // left untouched.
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

// Joins nest to the left: A JOIN B ON p JOIN C ON q gives Join(Join(A, B), C), and each join's
// range starts at its left side.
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
            // NATURAL may be followed by LEFT [OUTER] or INNER; either way the type starts with
            // "NATURAL ".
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
        // CROSS and NATURAL joins take no condition; every other join needs ON or USING.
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
    // After FROM, "(" is accepted only for a subquery; a parenthesised join is refused.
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
    // The alias is read after the table or subquery; it is optional and may be bare.
    parseAlias(r->alias, r->aliasQuoted, true);
    return r;
}

Name Parser::parseTableName()
{
    Name n;
    while (true) {
        const Token& x = peek();
        // Parts are read with no limit first, so A.B.C fails only after all three parts are
        // consumed.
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
    // At least one name is required. names and quoted grow together, one entry per column.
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

}  // namespace arven::sql::tr
