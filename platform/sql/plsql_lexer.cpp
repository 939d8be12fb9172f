// The tokens of a block, read by the shared Oracle lexer (tokenizer.cpp) in
// its PL/SQL dialect, so that blocks and the SQL inside them lex alike
// (q'[...]' and N'...' literals, "" in quoted names, :"NAME" binds).
#include "platform/sql/plsql_lexer.h"

#include "platform/sql/tokenizer.h"

namespace arven::sql::plsql {

std::vector<Token> tokenize(const QString& source)
{
    const std::vector<sql::Token> in = sql::tokenize(source, Dialect::Plsql);
    std::vector<Token> out;
    out.reserve(in.size());
    for (const sql::Token& t : in) {
        Token o;
        o.begin = t.pos;
        o.end = t.pos + t.len;
        o.text = t.text;
        switch (t.kind) {
        case TokKind::Word:
            o.kind = TokenKind::Word;
            o.text = t.upper;
            break;
        case TokKind::QuotedIdent: o.kind = TokenKind::QuotedIdent; break;
        case TokKind::String: o.kind = TokenKind::String; break;
        case TokKind::Number: o.kind = TokenKind::Number; break;
        case TokKind::Bind: o.kind = TokenKind::Bind; break;
        case TokKind::Op: o.kind = TokenKind::Symbol; break;  // as written: != stays !=
        case TokKind::End: o.kind = TokenKind::End; break;
        }
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace arven::sql::plsql
