// Recognises a block by its first word (BEGIN or DECLARE, after blanks and
// comments) and ties the block parser and runner to the PlsqlBlock interface.
#include "platform/sql/plsql_block.h"

#include "platform/data/errors.h"
#include "platform/sql/plsql_parser.h"
#include "platform/sql/plsql_runner.h"

namespace arven::sql {

int skipBlanksAndComments(const QString& text, int from)
{
    int i = from;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        if (text[i].isSpace()) { ++i; continue; }
        if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (text.mid(i, 2) == QLatin1String("/*")) {
            const int e = static_cast<int>(text.indexOf(QLatin1String("*/"), i + 2));
            if (e < 0) return i;
            i = e + 2;
            continue;
        }
        break;
    }
    return i;
}

// The keyword must end at the text's end or at a character that is neither a letter, a digit nor
// an underscore, so "BEGINNING" or "DECLARE_X" is not a block. A mid() that runs past the end
// yields a shorter string, which fails the comparison.
bool isPlsqlBlock(const QString& text)
{
    const int n = static_cast<int>(text.size());
    const int i = skipBlanksAndComments(text);
    auto word = [&](const char* w) {
        const int len = static_cast<int>(qstrlen(w));
        return text.mid(i, len).compare(QLatin1String(w), Qt::CaseInsensitive) == 0
            && (i + len >= n || !(text[i + len].isLetterOrNumber() || text[i + len] == QLatin1Char('_')));
    };
    return word("BEGIN") || word("DECLARE");
}

namespace {

// Holds the parsed program for its whole life, so every run() walks the same tree without parsing
// again.
class ParsedBlock final : public PlsqlBlock {
public:
    explicit ParsedBlock(std::unique_ptr<plsql::Program> p) : program_(std::move(p)) {}
    qint64 run(Session& session, const data::Params& binds) override
    {
        return plsql::runProgram(*program_, session, binds);
    }

private:
    std::unique_ptr<plsql::Program> program_;
};

}  // namespace

// Parsing happens here, once; a parse error leaves the function before any block object exists.
std::unique_ptr<PlsqlBlock> PlsqlBlock::parse(const QString& text)
{
    return std::make_unique<ParsedBlock>(plsql::parseProgram(text));
}

}  // namespace arven::sql
