#include "platform/sql/plsql_block.h"

#include "platform/data/errors.h"
#include "platform/sql/plsql_parser.h"
#include "platform/sql/plsql_runner.h"

namespace arven::sql {

bool isPlsqlBlock(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (text[i].isSpace()) { ++i; continue; }
        if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (text.mid(i, 2) == QLatin1String("/*")) {
            const int e = text.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        break;
    }
    auto word = [&](const char* w) {
        const int len = static_cast<int>(qstrlen(w));
        return text.mid(i, len).compare(QLatin1String(w), Qt::CaseInsensitive) == 0
            && (i + len >= n || !(text[i + len].isLetterOrNumber() || text[i + len] == QLatin1Char('_')));
    };
    return word("BEGIN") || word("DECLARE");
}

namespace {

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

std::unique_ptr<PlsqlBlock> PlsqlBlock::parse(const QString& text)
{
    return std::make_unique<ParsedBlock>(plsql::parseProgram(text));
}

}  // namespace arven::sql
