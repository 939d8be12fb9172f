// Reading a block: the block's structure (DECLARE, BEGIN, EXCEPTION, END,
// nested blocks), declarations (variables, constants, cursors with
// parameters), statements (assignments, IF, procedure calls, NULL, RAISE,
// OPEN / FETCH / CLOSE, SELECT INTO, DML, COMMIT / ROLLBACK) and the SQL
// inside them, rebuilt from the source with block variables as binds.
// Expressions are plsql_parse_expr.cpp's part.
#include "platform/sql/plsql_parser.h"

#include "platform/sql/plsql_parser_core.h"

#include <functional>

namespace arven::sql::plsql {

// The six predefined exception names that WHEN handlers and RAISE accept. Any other name is
// refused as unsupported.
const char* const kNoDataFound = "NO_DATA_FOUND";
const char* const kTooManyRows = "TOO_MANY_ROWS";
const char* const kInvalidCursor = "INVALID_CURSOR";
const char* const kCursorAlreadyOpen = "CURSOR_ALREADY_OPEN";
const char* const kValueError = "VALUE_ERROR";
const char* const kZeroDivide = "ZERO_DIVIDE";

// Compares exactly and case-sensitively against each of the six names, and returns false for
// anything else, including an empty name.
bool isKnownException(const QString& name)
{
    for (const char* n : {kNoDataFound, kTooManyRows, kInvalidCursor, kCursorAlreadyOpen, kValueError, kZeroDivide})
        if (name == QLatin1String(n)) return true;
    return false;
}

namespace {

// Statements and declarations the runner does not carry out: met at the
// start of a statement, they are refused by name.
const char* const kUnsupportedStatements[] = {
    "LOOP", "WHILE", "FOR", "FORALL", "EXIT", "CONTINUE", "GOTO", "RETURN", "CASE", "EXECUTE",
    "SAVEPOINT", "SET", "LOCK", "PRAGMA", "PIPE", "WITH", "CREATE", "ALTER", "DROP", "TRUNCATE",
    "GRANT", "REVOKE", "CALL",
};

}  // namespace

// Builds a fresh Program that carries the source and parses one top-level block. After the block
// it allows only an optional "/" before the End token. The Program is handed back by moving prog_,
// which leaves prog_ empty.
std::unique_ptr<Program> Parser::run()
{
    prog_ = std::make_unique<Program>();
    prog_->source = src_;
    const Token& first = peek();
    if (!first.word("BEGIN") && !first.word("DECLARE"))
        fail(first, QStringLiteral("a block starts with BEGIN or DECLARE, found %1").arg(describe(first)));
    prog_->root = parseBlock(true);
    if (peek().symbol("/")) next();  // a SQL*Plus terminator left on the text
    if (peek().kind != TokenKind::End)
        fail(peek(), QStringLiteral("text after the end of the block: %1").arg(describe(peek())));
    return std::move(prog_);
}

// Looks k tokens ahead, clamped to the last token, so lookahead past the end keeps returning that
// final token instead of reading out of range. toks_ must never be empty, because size() - 1 is
// the clamp.
const Token& Parser::peek(int k) const
{
    const size_t i = qMin(pos_ + static_cast<size_t>(k), toks_.size() - 1);
    return toks_[i];
}

// Returns the current token and then advances, but never beyond the last token. Calling next()
// repeatedly at the end keeps returning the same final token, so peek() stays valid.
const Token& Parser::next()
{
    const Token& t = toks_[pos_];
    if (pos_ + 1 < toks_.size()) ++pos_;
    return t;
}

// Consumes the token only when it matches, so it also serves as the test for an optional keyword
// such as WORK or IN.
bool Parser::acceptWord(const char* w)
{
    if (!peek().word(w)) return false;
    next();
    return true;
}

bool Parser::acceptSymbol(const char* s)
{
    if (!peek().symbol(s)) return false;
    next();
    return true;
}

// Like acceptWord, but a mismatch is reported through fail with the found token rendered by
// describe.
void Parser::expectWord(const char* w)
{
    if (!acceptWord(w)) fail(peek(), QStringLiteral("expected %1, found %2").arg(QLatin1String(w), describe(peek())));
}

void Parser::expectSymbol(const char* s)
{
    if (!acceptSymbol(s))
        fail(peek(), QStringLiteral("expected \"%1\", found %2").arg(QLatin1String(s), describe(peek())));
}

// Plain words and quoted identifiers are both accepted as names, and either way the token's text
// is returned. Any other kind, such as a string or a symbol, is reported.
QString Parser::expectName()
{
    const Token& t = peek();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedIdent)
        fail(t, QStringLiteral("expected a name, found %1").arg(describe(t)));
    next();
    return t.kind == TokenKind::Word ? t.text : t.text;
}

// Renders a token for error messages. Strings go in single quotes, quoted identifiers and symbols
// in double quotes, and binds get their colon back. For example, a Bind token with text "X" reads
// as ":X".
QString Parser::describe(const Token& t)
{
    switch (t.kind) {
    case TokenKind::End: return QStringLiteral("the end of the text");
    case TokenKind::String: return QStringLiteral("'%1'").arg(t.text);
    case TokenKind::QuotedIdent: return QStringLiteral("\"%1\"").arg(t.text);
    case TokenKind::Bind: return QStringLiteral(":%1").arg(t.text);
    case TokenKind::Symbol: return QStringLiteral("\"%1\"").arg(t.text);
    default: return t.text;
    }
}

// Searches the scopes from the innermost outwards, so an inner declaration hides an outer one of
// the same name. Returns the slot in prog_->variables, or -1 when the name is unknown.
int Parser::findVariable(const QString& name) const
{
    for (auto it = varScopes_.rbegin(); it != varScopes_.rend(); ++it) {
        auto f = it->constFind(name);
        if (f != it->cend()) return f.value();
    }
    return -1;
}

// The same innermost-first search for cursors, returning an index into prog_->cursors or -1.
int Parser::findCursor(const QString& name) const
{
    for (auto it = cursorScopes_.rbegin(); it != cursorScopes_.rend(); ++it) {
        auto f = it->constFind(name);
        if (f != it->cend()) return f.value();
    }
    return -1;
}

// The duplicate check covers only the innermost scope, for both variables and cursors, so
// shadowing an outer name is allowed. Slots are positions in prog_->variables and are never
// reused: two blocks that each declare V get slots 0 and 1.
int Parser::declareVariable(const Token& at, const QString& name, VarType type, bool constant)
{
    if (varScopes_.back().contains(name) || cursorScopes_.back().contains(name))
        fail(at, QStringLiteral("%1 is declared twice").arg(name));
    const int slot = static_cast<int>(prog_->variables.size());
    prog_->variables.push_back({name, type, constant});
    varScopes_.back().insert(name, slot);
    return slot;
}

// Pushes a variable scope and a cursor scope for this block and pops them after END. Names
// declared here are therefore seen by nested blocks but not after the block. Declarations are read
// before BEGIN so the body can resolve them.
std::unique_ptr<Block> Parser::parseBlock(bool top)
{
    auto block = std::make_unique<Block>();
    varScopes_.emplace_back();
    cursorScopes_.emplace_back();
    if (acceptWord("DECLARE")) parseDeclarations(*block);
    expectWord("BEGIN");
    block->body = parseStatements();
    if (block->body.empty()) fail(peek(), QStringLiteral("a block needs at least one statement"));
    if (acceptWord("EXCEPTION")) parseHandlers(*block);
    expectWord("END");
    if (peek().kind == TokenKind::Word && !peek().word("END")) next();  // END label
    // Only the top-level block may leave out the ";", and only when the text ends right there. A
    // nested block always needs it.
    if (!(top && peek().kind == TokenKind::End)) expectSymbol(";");
    varScopes_.pop_back();
    cursorScopes_.pop_back();
    return block;
}

// Loops until BEGIN. CURSOR goes to parseCursor, a few declaration kinds are refused by their
// leading word, and everything else is read as a variable. Reaching End first is reported rather
// than looping.
void Parser::parseDeclarations(Block& block)
{
    while (!peek().word("BEGIN")) {
        const Token& t = peek();
        if (t.kind == TokenKind::End) fail(t, QStringLiteral("expected BEGIN, found the end of the text"));
        if (t.word("CURSOR")) { parseCursor(block); continue; }
        for (const char* w : {"TYPE", "SUBTYPE", "FUNCTION", "PROCEDURE", "PRAGMA"})
            if (t.word(w)) unsupported(t, QStringLiteral("the declaration %1").arg(t.text));
        parseVariable(block);
    }
}

// The initializer is parsed before declareVariable runs. So in "X NUMBER := X + 1;" the right-hand
// X resolves to an outer X or is unknown, never to the new variable.
void Parser::parseVariable(Block& block)
{
    const Token& nameTok = peek();
    const QString name = expectName();
    const bool constant = acceptWord("CONSTANT");
    // The type: read up to the default, NOT NULL or the end of the declaration.
    const int typeStart = static_cast<int>(pos_);
    QStringList typeWords;
    int depth = 0;
    while (true) {
        const Token& t = peek();
        if (t.kind == TokenKind::End) fail(t, QStringLiteral("unterminated declaration of %1").arg(name));
        // Stops only at depth 0, so the comma in NUMBER(10,2) or the parentheses of VARCHAR2(20)
        // do not end the type.
        if (depth == 0 && (t.symbol(";") || t.symbol(":=") || t.word("DEFAULT") || t.word("NOT"))) break;
        if (t.symbol("(")) ++depth;
        if (t.symbol(")")) --depth;
        if (t.word("ROWTYPE") || t.word("RECORD") || t.word("TABLE") || t.word("VARRAY") || t.word("REF"))
            unsupported(t, QStringLiteral("the type %1 of %2").arg(t.text, name));
        if (t.word("EXCEPTION")) unsupported(t, QStringLiteral("a user exception (%1)").arg(name));
        // Only Word tokens are kept. NUMBER(10,2) yields ["NUMBER"], and T.C%TYPE yields ["T",
        // "C", "TYPE"], which typeOf sees as an anchor.
        if (t.kind == TokenKind::Word) typeWords << t.text;
        next();
    }
    // pos_ has not moved when the first token already ends the type, as in "X := 1;".
    if (static_cast<int>(pos_) == typeStart) fail(peek(), QStringLiteral("%1 has no type").arg(name));
    // NOT NULL is consumed but not recorded anywhere.
    if (acceptWord("NOT")) expectWord("NULL");
    ExprPtr init;
    if (acceptSymbol(":=") || acceptWord("DEFAULT")) init = parseExpressionUntil({";"}, false);
    else if (constant) fail(peek(), QStringLiteral("the constant %1 needs a value").arg(name));
    expectSymbol(";");
    const int slot = declareVariable(nameTok, name, typeOf(typeWords), constant);
    block.variables.emplace_back(slot, std::move(init));
}

// Classifies by the first word only. For example, ["VARCHAR2"] gives Text and ["TIMESTAMP",
// "WITH", "TIME", "ZONE"] gives Date. A TYPE word anywhere in the list, an unknown first word, or
// an empty list gives Any.
VarType Parser::typeOf(const QStringList& words)
{
    // "%TYPE" anchors take the type of a column we do not know here.
    if (words.contains(QStringLiteral("TYPE"))) return VarType::Any;
    const QString base = words.isEmpty() ? QString() : words.first();
    static const QStringList numbers = {"NUMBER", "INTEGER", "INT", "PLS_INTEGER", "BINARY_INTEGER", "NATURAL",
                                        "POSITIVE", "DECIMAL", "NUMERIC", "FLOAT", "REAL", "SMALLINT",
                                        "BINARY_DOUBLE", "BINARY_FLOAT", "SIMPLE_INTEGER", "DOUBLE"};
    static const QStringList texts = {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR2", "NCHAR", "STRING", "CLOB", "LONG"};
    if (numbers.contains(base)) return VarType::Number;
    if (texts.contains(base)) return VarType::Text;
    if (base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP")) return VarType::Date;
    if (base == QLatin1String("BOOLEAN")) return VarType::Boolean;
    return VarType::Any;
}

// Parameters take slots in prog_->variables like ordinary variables, but they live in a scope
// pushed only while this cursor is read. The query can bind them; the rest of the block cannot see
// them. The query itself is not parsed: its tokens up to ";" are rebuilt by buildSql, with
// parameters found before block variables.
void Parser::parseCursor(Block& block)
{
    const Token& kw = next();  // CURSOR
    const Token& nameTok = peek();
    const QString name = expectName();
    // Only a cursor of the same name in the current block counts as a duplicate. An outer cursor
    // may be shadowed.
    if (findCursor(name) >= 0 && cursorScopes_.back().contains(name))
        fail(nameTok, QStringLiteral("%1 is declared twice").arg(name));
    Cursor cursor;
    cursor.name = name;
    // Cursor parameters are variables seen only by the cursor's query.
    varScopes_.emplace_back();
    if (acceptSymbol("(")) {
        do {
            const Token& pt = peek();
            const QString pname = expectName();
            acceptWord("IN");
            QStringList typeWords;
            while (!peek().symbol(",") && !peek().symbol(")")) {
                if (peek().kind == TokenKind::End) fail(peek(), QStringLiteral("unterminated cursor parameters"));
                if (peek().symbol(":=") || peek().word("DEFAULT"))
                    unsupported(peek(), QStringLiteral("a default value of a cursor parameter"));
                if (peek().kind == TokenKind::Word) typeWords << peek().text;
                next();
            }
            // The slot is taken before push_back, so it is the index the new parameter ends up at.
            const int slot = static_cast<int>(prog_->variables.size());
            if (varScopes_.back().contains(pname)) fail(pt, QStringLiteral("%1 is declared twice").arg(pname));
            prog_->variables.push_back({pname, typeOf(typeWords), false});
            varScopes_.back().insert(pname, slot);
            cursor.paramSlots.push_back(slot);
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    if (peek().word("RETURN")) unsupported(peek(), QStringLiteral("a cursor RETURN clause"));
    expectWord("IS");
    if (!peek().word("SELECT") && !peek().word("WITH"))
        fail(peek(), QStringLiteral("cursor %1 must be a query, found %2").arg(name, describe(peek())));
    // Captures the query tokens up to the ";" at depth 0 and then jumps pos_ there, so
    // expectSymbol sees that ";".
    const int from = static_cast<int>(pos_);
    const int to = statementEnd(from);
    cursor.query = buildSql(from, to, -1, -1);
    pos_ = static_cast<size_t>(to);
    expectSymbol(";");
    varScopes_.pop_back();
    const int index = static_cast<int>(prog_->cursors.size());
    prog_->cursors.push_back(std::move(cursor));
    // The cursor enters the block's scope only after its query is built, so the query cannot
    // resolve its own name as a cursor.
    cursorScopes_.back().insert(name, index);
    block.cursors.push_back(index);
    Q_UNUSED(kw);
}

// At least one WHEN is required. Names joined by OR share one handler, and OTHERS sets a flag
// instead of being listed. handlerDepth_ rises while a handler body is read, nested blocks
// included, which lets a bare RAISE inside them pass.
void Parser::parseHandlers(Block& block)
{
    if (!peek().word("WHEN")) fail(peek(), QStringLiteral("expected WHEN, found %1").arg(describe(peek())));
    while (acceptWord("WHEN")) {
        Handler h;
        do {
            const Token& t = peek();
            const QString name = expectName();
            if (name == QLatin1String("OTHERS")) h.others = true;
            else if (isKnownException(name)) h.names << name;
            else unsupported(t, QStringLiteral("the exception %1").arg(name));
        } while (acceptWord("OR"));
        expectWord("THEN");
        ++handlerDepth_;
        h.body = parseStatements();
        --handlerDepth_;
        if (h.body.empty()) fail(peek(), QStringLiteral("an exception handler needs at least one statement"));
        block.handlers.push_back(std::move(h));
    }
}

// Reads statements until END, ELSIF, ELSE, EXCEPTION or WHEN, leaving that word for the caller to
// judge. The list can come back empty; every caller rejects that case.
StmtList Parser::parseStatements()
{
    StmtList list;
    for (;;) {
        const Token& t = peek();
        if (t.kind == TokenKind::End) fail(t, QStringLiteral("missing END"));
        if (t.word("END") || t.word("ELSIF") || t.word("ELSE") || t.word("EXCEPTION") || t.word("WHEN")) break;
        list.push_back(parseStatement());
    }
    return list;
}

// Each statement records its kind and the source offset of the token it starts at.
std::unique_ptr<Stmt> Parser::make(Stmt::Kind k, const Token& at)
{
    auto s = std::make_unique<Stmt>();
    s->kind = k;
    s->position = at.begin;
    return s;
}

// Refused keywords are tested first, so for example SET or LOOP never reach the later branches. An
// assignment is recognised only by ":=" right after the first word. Anything unmatched is read as
// a procedure call.
std::unique_ptr<Stmt> Parser::parseStatement()
{
    const Token& t = peek();
    Nest nest(*this, t);
    if (t.kind == TokenKind::Symbol && t.text == QLatin1String("<<")) unsupported(t, QStringLiteral("a label"));
    if (t.kind == TokenKind::Bind) {
        if (peek(1).symbol(":=")) unsupported(t, QStringLiteral("assigning to the bind variable :%1").arg(t.text));
        fail(t, QStringLiteral("unexpected %1").arg(describe(t)));
    }
    if (t.kind != TokenKind::Word) fail(t, QStringLiteral("unexpected %1").arg(describe(t)));
    for (const char* w : kUnsupportedStatements)
        if (t.word(w)) unsupported(t, QStringLiteral("%1").arg(t.text));

    if (t.word("NULL")) {
        next();
        expectSymbol(";");
        return make(Stmt::Kind::Null, t);
    }
    // WORK is optional, and ROLLBACK TO is refused before the ";" check.
    if (t.word("COMMIT") || t.word("ROLLBACK")) {
        next();
        acceptWord("WORK");
        if (peek().word("TO")) unsupported(peek(), QStringLiteral("ROLLBACK TO SAVEPOINT"));
        expectSymbol(";");
        return make(t.word("COMMIT") ? Stmt::Kind::Commit : Stmt::Kind::Rollback, t);
    }
    if (t.word("IF")) return parseIf();
    if (t.word("OPEN") || t.word("FETCH") || t.word("CLOSE")) return parseCursorStatement();
    if (t.word("SELECT")) return parseSelectInto();
    if (t.word("INSERT") || t.word("UPDATE") || t.word("DELETE") || t.word("MERGE")) return parseDml();
    // A nested block is its own statement, with scopes that close at its END.
    if (t.word("BEGIN") || t.word("DECLARE")) {
        auto s = make(Stmt::Kind::Block, t);
        s->block = parseBlock(false);
        return s;
    }
    // A named RAISE must use a known exception. A bare re-raise is allowed only while
    // handlerDepth_ is above zero.
    if (t.word("RAISE")) {
        next();
        auto s = make(Stmt::Kind::Raise, t);
        if (!peek().symbol(";")) {
            const Token& nt = peek();
            s->name = expectName();
            if (!isKnownException(s->name)) unsupported(nt, QStringLiteral("the exception %1").arg(s->name));
        } else if (handlerDepth_ == 0) {
            fail(t, QStringLiteral("RAISE without an exception outside an exception handler"));
        }
        expectSymbol(";");
        return s;
    }
    // Checks the target before consuming ":=". The target must resolve through the scopes and must
    // not be a constant.
    if (peek(1).symbol(":=")) {
        next();
        const int slot = findVariable(t.text);
        if (slot < 0) fail(t, QStringLiteral("unknown variable %1").arg(t.text));
        if (prog_->variables[slot].constant) fail(t, QStringLiteral("%1 is a constant").arg(t.text));
        next();  // :=
        auto s = make(Stmt::Kind::Assign, t);
        s->slot = slot;
        s->expr = parseExpressionUntil({";"}, false);
        expectSymbol(";");
        return s;
    }
    return parseCall();
}

// A dotted name such as PKG.PROC is joined into one string. RAISE_APPLICATION_ERROR gets its own
// kind and must have 2 or 3 arguments. Each argument is an expression that ends at "," or ")", and
// "()" gives zero arguments. Named notation is detected by "=>" as the second token of an
// argument.
std::unique_ptr<Stmt> Parser::parseCall()
{
    const Token& first = peek();
    QString name = expectName();
    while (acceptSymbol(".")) name += QLatin1Char('.') + expectName();
    if (peek().symbol("@")) unsupported(peek(), QStringLiteral("a database link"));
    const bool raiseApp = name == QLatin1String("RAISE_APPLICATION_ERROR");
    auto s = make(raiseApp ? Stmt::Kind::RaiseAppError : Stmt::Kind::Call, first);
    s->name = name;
    if (acceptSymbol("(")) {
        if (!peek().symbol(")")) {
            do {
                if (peek(1).symbol("=>")) unsupported(peek(), QStringLiteral("a named argument (%1 =>)").arg(peek().text));
                s->args.push_back(parseExpressionUntil({",", ")"}, false));
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
    }
    // Only ";" may follow. In "P 1;" the "1" is reported here, because without "(" no arguments
    // are read.
    if (!peek().symbol(";")) fail(peek(), QStringLiteral("unexpected %1 after %2").arg(describe(peek()), name));
    next();
    if (raiseApp && (s->args.size() < 2 || s->args.size() > 3))
        fail(first, QStringLiteral("RAISE_APPLICATION_ERROR takes a number and a message"));
    return s;
}

// Each condition runs up to the word THEN, and each branch body stops at ELSIF, ELSE or END
// through parseStatements. Bodies must not be empty, and the statement must close with END IF ;.
std::unique_ptr<Stmt> Parser::parseIf()
{
    const Token& t = next();  // IF
    auto s = make(Stmt::Kind::If, t);
    do {
        ExprPtr cond = parseExpressionUntil({}, true, "THEN");
        expectWord("THEN");
        StmtList body = parseStatements();
        if (body.empty()) fail(peek(), QStringLiteral("IF needs at least one statement after THEN"));
        s->branches.emplace_back(std::move(cond), std::move(body));
    } while (acceptWord("ELSIF"));
    if (acceptWord("ELSE")) {
        s->hasElse = true;
        s->elseBody = parseStatements();
        if (s->elseBody.empty()) fail(peek(), QStringLiteral("ELSE needs at least one statement"));
    }
    expectWord("END");
    expectWord("IF");
    expectSymbol(";");
    return s;
}

// Only Word tokens can name a cursor here. The token is not consumed; the caller calls next().
int Parser::cursorByName(const Token& t)
{
    if (t.kind != TokenKind::Word) fail(t, QStringLiteral("expected a cursor, found %1").arg(describe(t)));
    const int c = findCursor(t.text);
    if (c < 0) fail(t, QStringLiteral("unknown cursor %1").arg(t.text));
    return c;
}

// Targets are returned in written order. A bind, a record field or an unknown name is refused, and
// so is a constant.
std::vector<int> Parser::parseIntoList()
{
    std::vector<int> into;
    do {
        const Token& t = peek();
        if (t.kind == TokenKind::Bind) unsupported(t, QStringLiteral("INTO the bind variable :%1").arg(t.text));
        const QString name = expectName();
        if (peek().symbol(".")) unsupported(peek(), QStringLiteral("INTO a record field"));
        const int slot = findVariable(name);
        if (slot < 0) fail(t, QStringLiteral("unknown variable %1").arg(name));
        if (prog_->variables[slot].constant) fail(t, QStringLiteral("%1 is a constant").arg(name));
        into.push_back(slot);
    } while (acceptSymbol(","));
    return into;
}

// OPEN must pass exactly as many arguments as the cursor has parameters. For a cursor C(A NUMBER,
// B NUMBER), "OPEN C;" fails with "takes 2 argument(s), 0 given". CLOSE takes nothing after the
// name.
std::unique_ptr<Stmt> Parser::parseCursorStatement()
{
    const Token& kw = next();
    const Token& ct = peek();
    // OPEN ... FOR is refused before the cursor lookup, so FOR is not reported as an unknown
    // cursor.
    if (kw.word("OPEN") && ct.word("FOR")) unsupported(ct, QStringLiteral("OPEN ... FOR"));
    const int cursor = cursorByName(ct);
    next();
    std::unique_ptr<Stmt> s;
    if (kw.word("OPEN")) {
        s = make(Stmt::Kind::Open, kw);
        if (acceptSymbol("(")) {
            if (!peek().symbol(")")) {
                do s->args.push_back(parseExpressionUntil({",", ")"}, false));
                while (acceptSymbol(","));
            }
            expectSymbol(")");
        }
        const size_t want = prog_->cursors[cursor].paramSlots.size();
        if (s->args.size() != want)
            fail(ct, QStringLiteral("cursor %1 takes %2 argument(s), %3 given").arg(ct.text).arg(want).arg(s->args.size()));
    } else if (kw.word("FETCH")) {
        s = make(Stmt::Kind::Fetch, kw);
        if (peek().word("BULK")) unsupported(peek(), QStringLiteral("BULK COLLECT"));
        expectWord("INTO");
        s->into = parseIntoList();
    } else {
        s = make(Stmt::Kind::Close, kw);
    }
    s->cursor = cursor;
    expectSymbol(";");
    return s;
}

// The index of the ";" that ends the statement starting at `from`.
int Parser::statementEnd(int from) const
{
    // Tests depth <= 0 so that a ";" still ends the statement even after an unmatched ")" drives
    // the depth below zero.
    int depth = 0;
    for (int i = from; i < static_cast<int>(toks_.size()); ++i) {
        const Token& t = toks_[i];
        if (t.kind == TokenKind::End) break;
        if (t.symbol("(")) ++depth;
        else if (t.symbol(")")) --depth;
        else if (depth <= 0 && t.symbol(";")) return i;
    }
    fail(toks_[from], QStringLiteral("statement without its closing \";\""));
}

// The DML is not parsed; it is rebuilt by buildSql with block variables as binds. Only a RETURNING
// at depth 0 is refused, so one inside parentheses is not seen.
std::unique_ptr<Stmt> Parser::parseDml()
{
    const Token& kw = peek();
    const int from = static_cast<int>(pos_);
    const int to = statementEnd(from);
    int depth = 0;
    for (int i = from; i < to; ++i) {
        if (toks_[i].symbol("(")) ++depth;
        else if (toks_[i].symbol(")")) --depth;
        else if (depth == 0 && toks_[i].word("RETURNING")) unsupported(toks_[i], QStringLiteral("RETURNING ... INTO"));
    }
    auto s = make(Stmt::Kind::Dml, kw);
    s->sql = buildSql(from, to, -1, -1);
    pos_ = static_cast<size_t>(to);
    expectSymbol(";");
    return s;
}

// Finds the first INTO at depth 0; an INTO inside a subquery's parentheses is skipped. BULK is
// checked only before that INTO, since the scan stops there. The statement is rebuilt without the
// INTO list: "SELECT COUNT(*) INTO V FROM T;" becomes "SELECT COUNT(*) FROM T".
std::unique_ptr<Stmt> Parser::parseSelectInto()
{
    const Token& kw = peek();
    const int from = static_cast<int>(pos_);
    const int to = statementEnd(from);
    int into = -1;
    int depth = 0;
    for (int i = from; i < to; ++i) {
        if (toks_[i].symbol("(")) ++depth;
        else if (toks_[i].symbol(")")) --depth;
        else if (depth == 0 && toks_[i].word("INTO")) { into = i; break; }
        else if (depth == 0 && toks_[i].word("BULK")) unsupported(toks_[i], QStringLiteral("BULK COLLECT"));
    }
    if (into < 0) fail(kw, QStringLiteral("a SELECT in a block needs INTO"));
    // Moves just past INTO so parseIntoList reads the targets in place. pos_ then marks where the
    // skipped range ends.
    pos_ = static_cast<size_t>(into + 1);
    auto s = make(Stmt::Kind::SelectInto, kw);
    s->into = parseIntoList();
    const int intoEnd = static_cast<int>(pos_);
    if (!peek().word("FROM")) fail(peek(), QStringLiteral("expected FROM after the INTO list, found %1").arg(describe(peek())));
    s->sql = buildSql(from, to, into, intoEnd);
    pos_ = static_cast<size_t>(to);
    expectSymbol(";");
    return s;
}

// Joins prefix, number, "_" and the name, turning each character that is not an ASCII letter or
// digit into "_". Prefix "PLV", slot 3 and name V_TOTAL give "PLV3_V_TOTAL". The number keeps
// markers apart when cleaned names coincide.
QString Parser::markerFor(const QString& prefix, int n, const QString& name)
{
    QString clean;
    for (QChar c : name) clean += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ? c : QLatin1Char('_');
    return QStringLiteral("%1%2_%3").arg(prefix).arg(n).arg(clean);
}

// Maps the four attribute words. On false, a is left untouched.
bool Parser::attributeWord(const Token& t, Attribute& a)
{
    if (t.word("FOUND")) a = Attribute::Found;
    else if (t.word("NOTFOUND")) a = Attribute::NotFound;
    else if (t.word("ROWCOUNT")) a = Attribute::RowCount;
    else if (t.word("ISOPEN")) a = Attribute::IsOpen;
    else return false;
    return true;
}

// Rebuilds tokens [from, to) from the source, leaving out [skipFrom,
// skipTo): variable references become bind markers, cursor attributes
// become binds of their value, caller binds stay as written.
SqlTemplate Parser::buildSql(int from, int to, int skipFrom, int skipTo)
{
    SqlTemplate out;
    out.position = toks_[from].begin;
    // prevEnd -1 means nothing is copied before the first token. -2 means a range was just skipped
    // and one space replaces it. Any other value means the source between tokens, spaces and
    // comments included, is copied verbatim.
    int prevEnd = -1;
    // Each caller bind is listed once, keyed in upper case, so ":id" and ":ID" give one entry
    // while both stay in the text.
    QHash<QString, bool> seenCaller;
    // One marker per slot, so a variable used twice yields one bind entry and the same marker in
    // both places.
    QHash<int, QString> varMarkers;
    int attrCount = 0;
    for (int i = from; i < to; ++i) {
        // Setting i to skipTo - 1 lets the loop's increment land exactly on skipTo.
        if (i == skipFrom) {
            i = skipTo - 1;
            prevEnd = -2;
            continue;
        }
        const Token& t = toks_[i];
        if (prevEnd >= 0) out.text += src_.mid(prevEnd, t.begin - prevEnd);
        else if (prevEnd == -2) out.text += QLatin1Char(' ');
        prevEnd = t.end;
        // A word preceded by "." is a qualified name, like X in T.X, and is never replaced.
        const bool afterDot = i > from && toks_[i - 1].symbol(".");
        // Past the range, the list's last token is used as the lookahead.
        const Token& after = i + 1 < to ? toks_[i + 1] : toks_[toks_.size() - 1];
        if (t.kind == TokenKind::Bind) {
            out.text += src_.mid(t.begin, t.end - t.begin);
            const QString key = t.text.toUpper();
            if (!seenCaller.contains(key)) {
                seenCaller.insert(key, true);
                out.binds.push_back({BindSource::Kind::Caller, t.text, -1, Attribute::Found});
            }
            continue;
        }
        Attribute attr;
        // Matches NAME % ATTRIBUTE within the range. SQL maps to cursor -1, and any other name
        // must be a cursor in scope. A name that is neither falls through to variable handling.
        if (t.kind == TokenKind::Word && !afterDot && after.symbol("%") && i + 2 < to && attributeWord(toks_[i + 2], attr)) {
            const int cursor = t.word("SQL") ? -1 : findCursor(t.text);
            if (cursor >= 0 || t.word("SQL")) {
                const QString marker = markerFor(QStringLiteral("PLA"), attrCount++, t.text);
                out.binds.push_back({BindSource::Kind::Attribute, marker, cursor, attr});
                // FOUND, NOTFOUND and ISOPEN become a comparison with 1. The first "C%NOTFOUND"
                // becomes "(:PLA0_C = 1)", while ROWCOUNT stays a plain ":PLA0_C".
                const bool boolean = attr != Attribute::RowCount;
                out.text += boolean ? QStringLiteral("(:%1 = 1)").arg(marker) : QLatin1Char(':') + marker;
                // The three tokens count as one, so the next gap is copied from the end of the
                // attribute word.
                prevEnd = toks_[i + 2].end;
                i += 2;
                continue;
            }
        }
        // Per the header rule, a word is bound only if it is not after ".", not before "." and not
        // before "(". With V_ID in slot 2, "ID = V_ID" becomes "ID = :PLV2_V_ID". Unknown words
        // such as columns or keywords are copied verbatim.
        if (t.kind == TokenKind::Word && !afterDot && !after.symbol(".") && !after.symbol("(")) {
            const int slot = findVariable(t.text);
            if (slot >= 0) {
                auto it = varMarkers.constFind(slot);
                QString marker;
                if (it == varMarkers.cend()) {
                    marker = markerFor(QStringLiteral("PLV"), slot, t.text);
                    varMarkers.insert(slot, marker);
                    out.binds.push_back({BindSource::Kind::Variable, marker, slot, Attribute::Found});
                } else {
                    marker = it.value();
                }
                out.text += QLatin1Char(':') + marker;
                continue;
            }
        }
        // Everything else is copied exactly as written in the source.
        out.text += src_.mid(t.begin, t.end - t.begin);
    }
    return out;
}

// Builds a Parser over the source and runs it once, returning the parsed Program.
std::unique_ptr<Program> parseProgram(const QString& source)
{
    return Parser(source).run();
}

}  // namespace arven::sql::plsql
