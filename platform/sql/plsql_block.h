#pragma once
// Anonymous PL/SQL blocks (BEGIN ... END; with optional DECLARE) parsed once
// and run statement by statement against a Session: variables and cursors,
// OPEN / FETCH ... INTO / CLOSE, IF / ELSIF / ELSE, %FOUND, %NOTFOUND,
// SQL%ROWCOUNT, assignments, procedure calls, COMMIT. A construct the runner
// does not know is an EDatabaseError naming it, never a silent skip.
#include "platform/data/params.h"
#include "platform/sql/session.h"

#include <QString>
#include <memory>

namespace arven::sql {

// True when the text (after blanks and comments) starts with BEGIN or DECLARE.
bool isPlsqlBlock(const QString& text);

// The position of the first character after `from` that is neither blank nor
// inside a comment; text.size() when there is none. An unterminated block
// comment counts as text, so its "/*" is where the scan stops.
int skipBlanksAndComments(const QString& text, int from = 0);

class PlsqlBlock {
public:
    virtual ~PlsqlBlock() = default;
    // Parses the block; EDatabaseError with the position and what was met.
    static std::unique_ptr<PlsqlBlock> parse(const QString& text);
    // Runs it with the bind values of the caller (":NAME" in the block).
    // Returns the rows changed by the block's last DML statement.
    virtual qint64 run(Session& session, const data::Params& binds) = 0;
};

}  // namespace arven::sql
