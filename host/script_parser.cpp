/*
 * Turns script text into checked commands. Each line loses its comment and outer blanks, and its
 * first word picks a shape from a table; the shape says how many single-word arguments follow and
 * whether the rest of the line is one more argument. Checks for each command then validate open's
 * mode, answer's TEXT => BUTTON, key names and row numbers. The first mistake empties the command
 * list and is returned with its line, so a caller gets every command or none. expandDates is a
 * separate pass that rewrites {today} markers in the arguments.
 */
#include "host/script_parser.h"

#include "host/script_keys.h"

#include <QRegularExpression>

namespace arven::host {

namespace {

// How each command splits its line: how many single-word arguments come
// first, and whether the rest of the line is one more argument (a value
// with spaces). `optionalRest`: the rest may be missing.
struct Shape {
    const char* name;
    int words;
    bool rest;
    bool optionalRest;
};

// For example, set takes two words and an optional value, answer takes no words and a required
// text, and close takes nothing at all.
const Shape kShapes[] = {
    {"click", 1, false, false},   {"text", 1, true, true},     {"key", 2, false, false},
    {"row", 2, false, false},     {"dblclick", 2, false, false}, {"set", 2, true, true},
    {"post", 1, false, false},    {"cancel", 1, false, false}, {"tab", 1, true, true},
    {"answer", 0, true, false},   {"expect", 0, true, false},  {"dump", 0, true, true},
    {"sql", 0, true, false},      {"close", 0, false, false},  {"open", 1, true, false},
};

const Shape* shapeOf(const QString& name)
{
    for (const Shape& s : kShapes)
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}

// A value in double quotes keeps its outer spaces and may be empty.
QString unquote(const QString& v)
{
    // A lone double quote is shorter than two characters and stays as it is.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

// A `#` starts a comment at the start of the line or after a blank, outside
// double quotes (a script value) and single quotes (an SQL literal), so
// `WHERE X = 'a #b'` and a code such as `LOTE#12` stay whole.
QString withoutComment(const QString& line)
{
    QChar quote;  // the open quote, null outside quotes
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (!quote.isNull()) {
            // Only the same quote character closes a quote, so an apostrophe inside a
            // double-quoted value does not open a new one; an unclosed quote keeps any # up to the
            // end of the line.
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char('#') && (i == 0 || line[i - 1].isSpace())) {
            return line.left(i);
        }
    }
    return line;
}

}  // namespace

bool ScriptCommand::claimsDialog() const
{
    return name == QLatin1String("answer") || name == QLatin1String("expect");
}

ParsedScript parseScript(const QString& text)
{
    ParsedScript out;
    // The split is on \n only; a trailing \r is removed by trimmed(), and blank lines still count
    // toward line numbers.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = withoutComment(lines[i]).trimmed();
        if (line.isEmpty()) continue;
        ScriptCommand c;
        c.line = i + 1;
        c.source = line;
        auto fail = [&](const QString& why) {
            out.error = why;
            out.errorLine = c.line;
            out.commands.clear();
        };
        static const QRegularExpression space(QStringLiteral("\\s+"));
        QString rest = line;
        // Cuts the text before the first run of whitespace and leaves rest trimmed; with no
        // whitespace, the whole rest is the word and rest becomes empty.
        auto takeWord = [&rest]() {
            const qsizetype at = rest.indexOf(space);
            QString w = at < 0 ? rest : rest.left(at);
            rest = at < 0 ? QString() : rest.mid(at).trimmed();
            return w;
        };
        // Only the command word is lowered, so CLICK works while the arguments keep their case.
        c.name = takeWord().toLower();
        const Shape* shape = shapeOf(c.name);
        if (!shape) {
            fail(QStringLiteral("unknown command \"%1\"").arg(c.name));
            return out;
        }
        for (int w = 0; w < shape->words; ++w) {
            if (rest.isEmpty()) {
                // The count includes a required rest, so open needs 2 argument(s), and so does
                // key.
                fail(QStringLiteral("%1 needs %2 argument(s)").arg(c.name).arg(shape->words + (shape->rest && !shape->optionalRest)));
                return out;
            }
            c.args << takeWord();
        }
        if (shape->rest) {
            // The rest is unquoted only as a whole, when it both starts and ends with a double
            // quote.
            if (!rest.isEmpty()) c.args << unquote(rest);
            else if (!shape->optionalRest) {
                fail(QStringLiteral("%1 needs a text").arg(c.name));
                return out;
            }
        } else if (!rest.isEmpty()) {
            fail(QStringLiteral("%1: unexpected \"%2\"").arg(c.name, rest));
            return out;
        }
        // text and set always carry a value, possibly empty ("").
        if ((c.name == QLatin1String("text") || c.name == QLatin1String("set")) && c.args.size() == shape->words)
            c.args << QString();
        if (c.name == QLatin1String("open") && c.args[0] != QLatin1String("global") && c.args[0] != QLatin1String("multi")) {
            fail(QStringLiteral("open takes global or multi, not \"%1\"").arg(c.args[0]));
            return out;
        }
        if (c.name == QLatin1String("answer")) {
            // The last => splits, so the text may contain one: `"a => b" => Yes` gives the text a
            // => b and the button Yes. The quotes are removed below, since the whole rest did not
            // end with one.
            const qsizetype arrow = c.args[0].lastIndexOf(QLatin1String("=>"));
            if (arrow < 0) {
                fail(QStringLiteral("answer needs \"TEXT => BUTTON\""));
                return out;
            }
            const QString dialogText = unquote(c.args[0].left(arrow).trimmed());
            const QString button = c.args[0].mid(arrow + 2).trimmed();
            if (dialogText.isEmpty() || button.isEmpty()) {
                fail(QStringLiteral("answer needs \"TEXT => BUTTON\""));
                return out;
            }
            if (!scriptButtonNamed(button)) {
                fail(QStringLiteral("unknown button \"%1\" (Yes, No, OK, Cancel, Abort, Retry, Ignore)").arg(button));
                return out;
            }
            c.args = QStringList{dialogText, button};
        }
        if (c.name == QLatin1String("key") && !scriptKeyNamed(c.args[1])) {
            fail(QStringLiteral("unknown key \"%1\"").arg(c.args[1]));
            return out;
        }
        if (c.name == QLatin1String("row") || c.name == QLatin1String("dblclick")) {
            bool ok = false;
            // Rows count from 1; zero, negative and non-numeric values are rejected here rather
            // than when the script runs.
            const int n = c.args[1].toInt(&ok);
            if (!ok || n < 1) {
                fail(QStringLiteral("%1: the row must be a number from 1").arg(c.name));
                return out;
            }
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

void expandDates(std::vector<ScriptCommand>& commands, const QDate& today)
{
    // Captures the sign and the day count; both are absent in a plain {today}.
    static const QRegularExpression day(QStringLiteral("\\{today(?:([+-])(\\d+))?\\}"));
    for (ScriptCommand& c : commands) {
        for (QString& a : c.args) {
            QString out;
            qsizetype from = 0;
            for (auto it = day.globalMatch(a); it.hasNext();) {
                const auto m = it.next();
                // An empty capture reads as 0, so {today} is today itself and {today-3} is three
                // days earlier.
                const int n = m.captured(2).toInt();
                const QDate d = today.addDays(m.captured(1) == QLatin1String("-") ? -n : n);
                // Copies the text between the previous match and this one, then the formatted day.
                out += a.mid(from, m.capturedStart() - from) + d.toString(QStringLiteral("dd/MM/yyyy"));
                from = m.capturedEnd();
            }
            // With no match, out stays empty and the argument is rebuilt unchanged from position
            // 0.
            a = out + a.mid(from);
        }
    }
}

}  // namespace arven::host
