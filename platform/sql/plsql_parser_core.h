#pragma once
// Internal: the parser of anonymous blocks (plsql_parser.h), shared by its
// files: plsql_parser.cpp reads blocks, declarations and statements and
// rebuilds the SQL inside them; plsql_parse_expr.cpp reads expressions.
#include "platform/data/errors.h"
#include "platform/sql/plsql_ast.h"
#include "platform/sql/plsql_lexer.h"

#include <QHash>

namespace arven::sql::plsql {

// Deeper nesting than any real block is refused, so that neither the parser
// nor the runner can run out of stack.
constexpr int kMaxNesting = 200;

class Parser {
public:
    explicit Parser(const QString& source) : src_(source), toks_(tokenize(source)) {}

    std::unique_ptr<Program> run();

private:
    // ---- tokens --------------------------------------------------------
    const Token& peek(int k = 0) const;
    const Token& next();
    bool acceptWord(const char* w);
    bool acceptSymbol(const char* s);
    void expectWord(const char* w);
    void expectSymbol(const char* s);
    QString expectName();
    static QString describe(const Token& t);
    [[noreturn]] void fail(const Token& t, const QString& what) const
    {
        throw EDatabaseError(QStringLiteral("PL/SQL: %1 at %2").arg(what, describePosition(src_, t.begin)));
    }
    [[noreturn]] void unsupported(const Token& t, const QString& what) const
    {
        fail(t, QStringLiteral("%1 is not supported").arg(what));
    }

    // ---- scopes --------------------------------------------------------
    int findVariable(const QString& name) const;
    int findCursor(const QString& name) const;
    int declareVariable(const Token& at, const QString& name, VarType type, bool constant);

    // ---- blocks and declarations --------------------------------------
    std::unique_ptr<Block> parseBlock(bool top);
    void parseDeclarations(Block& block);
    void parseVariable(Block& block);
    static VarType typeOf(const QStringList& words);
    void parseCursor(Block& block);
    void parseHandlers(Block& block);

    // ---- statements ----------------------------------------------------
    StmtList parseStatements();
    std::unique_ptr<Stmt> make(Stmt::Kind k, const Token& at);

    // Counts the nesting of statements and sub-expressions.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser, const Token& at) : p(parser)
        {
            if (++p.nesting_ > kMaxNesting) p.fail(at, QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting));
        }
        ~Nest() { --p.nesting_; }
    };

    std::unique_ptr<Stmt> parseStatement();
    std::unique_ptr<Stmt> parseCall();
    std::unique_ptr<Stmt> parseIf();
    int cursorByName(const Token& t);
    std::vector<int> parseIntoList();
    std::unique_ptr<Stmt> parseCursorStatement();
    int statementEnd(int from) const;
    std::unique_ptr<Stmt> parseDml();
    std::unique_ptr<Stmt> parseSelectInto();

    // ---- SQL text with variables as binds -------------------------------
    static QString markerFor(const QString& prefix, int n, const QString& name);
    static bool attributeWord(const Token& t, Attribute& a);
    SqlTemplate buildSql(int from, int to, int skipFrom, int skipTo);

    // ---- expressions (plsql_parse_expr.cpp) ------------------------------
    ExprPtr parseExpressionUntil(std::initializer_list<const char*> stops, bool condition, const char* stopWord = nullptr);
    // The current token, or End past the expression being read.
    const Token& ep() const { return static_cast<int>(pos_) < exprEnd_ ? toks_[pos_] : toks_[toks_.size() - 1]; }
    ExprPtr node(Expr::Kind k, int position);
    ExprPtr binary(const QString& op, ExprPtr l, ExprPtr r);
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();

    QString src_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int exprEnd_ = 0;
    int handlerDepth_ = 0;
    int nesting_ = 0;
    std::unique_ptr<Program> prog_;
    std::vector<QHash<QString, int>> varScopes_;
    std::vector<QHash<QString, int>> cursorScopes_;
};

}  // namespace arven::sql::plsql
