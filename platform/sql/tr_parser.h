#pragma once
// Internal: the recursive-descent parser of Oracle statements (tr_ast.h).
// It accepts the forms the translator can emit and raises EDatabaseError,
// naming the token it met and its position, for anything else.
// Its parts sit beside the emitter of the same construct:
//   tr_parser.cpp        token access, errors, reserved words, nesting guard
//   tr_parse_expr.cpp    expressions          (emitted by tr_expr.cpp, tr_functions.cpp)
//   tr_parse_select.cpp  queries              (tr_select.cpp)
//   tr_parse_dml.cpp     INSERT/UPDATE/DELETE (tr_dml.cpp)
//   tr_parse_ddl.cpp     CREATE/DROP/ALTER    (tr_ddl.cpp)
#include "platform/sql/tr_ast.h"

namespace arven::sql::tr {

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

    const std::vector<Token>& tokens() const { return t_; }
    int pos() const { return p_; }
    const Token& peek(int k = 0) const;
    bool atEnd() const { return peek().kind == TokKind::End || (peek().isOp(";") && peek(1).kind == TokKind::End); }
    void expectEnd();

    bool acceptWord(const char* w);
    bool acceptOp(const char* o);
    void expectWord(const char* w);
    void expectOp(const char* o);
    [[noreturn]] void fail(const QString& expected) const;
    [[noreturn]] void unsupported(const QString& what) const;

    // Statements
    SelectP parseSelect();  // [WITH ...] term {setop term} [ORDER BY ...] [FOR UPDATE ...]
    Insert parseInsert();   // after INSERT
    Update parseUpdate();   // after UPDATE
    Delete parseDelete();   // after DELETE
    CreateTable parseCreateTable(bool globalTemporary);  // after CREATE [GLOBAL TEMPORARY] TABLE
    CreateView parseCreateView(bool orReplace);          // after CREATE [OR REPLACE] [FORCE] VIEW
    CreateSequence parseCreateSequence();                // after CREATE SEQUENCE
    CreateIndex parseCreateIndex(bool unique);           // after CREATE [UNIQUE] INDEX
    Drop parseDrop();                                    // after DROP
    AlterTableAdd parseAlterTableAdd();                  // after ALTER TABLE
    Name parseTableName();

    // Expressions
    ExprP parseExpr();
    ColumnDef parseColumnDef();

private:
    ExprP parseChain(Expr::K kind, const char* word, ExprP (Parser::*operand)());
    ExprP parseOr();
    ExprP parseAnd();
    ExprP parseNot();
    ExprP parseComparison();
    ExprP parseAdditive();
    ExprP parseMultiplicative();
    ExprP parseUnary();
    ExprP parsePrimary();
    ExprP parseNameOrCall();
    ExprP parseCase(int begin);
    ExprP parseFunctionArgs(ExprP fn);
    std::unique_ptr<WindowSpec> parseOver();
    std::vector<OrderItem> parseOrderList();
    std::unique_ptr<QueryBlock> parseQueryBlock();
    SelectTerm parseTerm();
    TableRefP parseFromItem();
    TableRefP parseTablePrimary();
    void parseAlias(QString& alias, bool& quoted, bool allowBare);
    QString parseTypeName();
    void parseColumnConstraints(ColumnDef& c);
    TableConstraint parseTableConstraint();
    void parseIdentList(QStringList& names, std::vector<bool>& quoted);
    qint64 parseSignedInteger();
    void skipPhysicalAttributes();
    ExprP make(Expr::K k, int begin);
    void finish(Expr& e) const { e.tokEnd = p_; }

    struct DepthGuard {
        explicit DepthGuard(Parser& p);
        ~DepthGuard() { --p_.depth_; }
        Parser& p_;
    };

    const std::vector<Token>& t_;
    int p_ = 0;
    int depth_ = 0;
};

// Words that never serve as a bare alias.
bool isReservedWord(const QString& upper);
inline bool isNameToken(const Token& t) { return t.kind == TokKind::Word || t.kind == TokKind::QuotedIdent; }

}  // namespace arven::sql::tr
