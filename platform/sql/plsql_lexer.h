#pragma once
// Tokens of an anonymous block, as the block parser reads them. The lexing
// itself is the shared Oracle lexer's (tokenizer.h, PL/SQL dialect). Each
// token keeps where it stands in the source, so SQL statements inside the
// block can be rebuilt from the original text with only the variable
// references changed.
#include "platform/sql/tokenizer.h"

#include <QString>
#include <vector>

namespace arven::sql::plsql {

enum class TokenKind {
    Word,         // identifier or keyword; text is upper case
    QuotedIdent,  // "Name"; text without the quotes
    String,       // 'it''s'; text is the literal's value
    Number,
    Bind,         // :NAME; text is the name as written
    Symbol,       // := => .. <= >= <> != ^= ~= || ** << >> (+) and single characters; text as written
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int begin = 0;  // offsets into the source: [begin, end)
    int end = 0;

    bool is(TokenKind k, const char* t) const { return kind == k && text == QLatin1String(t); }
    bool word(const char* w) const { return is(TokenKind::Word, w); }
    bool symbol(const char* s) const { return is(TokenKind::Symbol, s); }
};

// Raises EDatabaseError for an unterminated literal, quoted name or comment.
// The last token is always End (at the source's length).
std::vector<Token> tokenize(const QString& source);

// "line L, column C" of an offset, for error messages.
using sql::describePosition;

}  // namespace arven::sql::plsql
