// Text functions with Oracle's semantics (positions from 1, negative from
// the end, '' is null): UPPER, LOWER, INITCAP, SUBSTR, INSTR, LENGTH(B),
// LPAD, RPAD, LTRIM, RTRIM, TRIM, REPLACE, TRANSLATE, CHR, ASCII.
#include "platform/sqlite/ora_function_impls.h"

#include "platform/data/text_case.h"
#include "platform/sqlite/ora_function_support.h"

#include <cmath>

namespace arven::sql::orafn {

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A null argument reads as empty text, which resultText returns as null, so no explicit null
    // check is needed.
    guarded(ctx, [&] { resultText(ctx, data::upperEachCharacter(argText(argv[0]))); });
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, data::lowerEachCharacter(argText(argv[0]))); });
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        QString s = argText(argv[0]);
        // A letter or digit that follows any other character starts a word: "hello wORLD-x1y"
        // becomes "Hello World-X1y".
        bool start = true;
        for (QChar& c : s) {
            if (c.isLetterOrNumber()) {
                c = start ? c.toUpper() : c.toLower();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(ctx, s);
    });
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        qint64 pos = argInt(argv[1]);
        const qint64 n = s.size();
        // Position 0 is treated as 1.
        if (pos == 0) pos = 1;
        // A negative position counts from the end: for "abcdef", -2 becomes 5 and gives "ef".
        if (pos < 0) pos = n + pos + 1;
        // A start outside the text gives null, not an error.
        if (pos < 1 || pos > n) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 len = n - pos + 1;
        if (argc > 2) {
            const Num l = argNumber(argv[2]);
            // The length is truncated toward zero, and a length below 1 gives null.
            const qint64 want = l.isInt ? l.i : static_cast<qint64>(std::trunc(l.d));
            if (want < 1) {
                sqlite3_result_null(ctx);
                return;
            }
            len = std::min(len, want);
        }
        // mid is 0-based, hence pos - 1.
        resultText(ctx, s.mid(static_cast<int>(pos - 1), static_cast<int>(len)));
    });
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        const QString s = argText(argv[0]);
        const QString sub = argText(argv[1]);
        qint64 pos = argc > 2 ? argInt(argv[2]) : 1;
        const qint64 occ = argc > 3 ? argInt(argv[3]) : 1;
        const qint64 len = s.size();
        // A start more than one past either end gives 0 before the occurrence is checked.
        if (pos > len + 1 || pos < -len - 1) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        // An occurrence below 1 is an error even when nothing would be found.
        if (occ < 1) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occ));
        if (pos == 0) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        qint64 found = 0;
        if (pos > 0) {
            // Each search resumes one character after the last match, so overlapping matches
            // count: INSTR('aaa', 'aa', 1, 2) gives 2.
            int from = static_cast<int>(pos - 1);
            for (qint64 k = 0; k < occ; ++k) {
                const int at = s.indexOf(sub, from);
                if (at < 0) { found = 0; break; }
                found = at + 1;
                from = at + 1;
            }
        } else {
            // The backward search starts at index size + pos, so -1 means the last character.
            // INSTR('abcabc', 'bc', -1) finds index 4 and returns 5.
            int from = static_cast<int>(s.size() + pos);
            for (qint64 k = 0; k < occ; ++k) {
                // Stepping back past the start ends the search with 0.
                if (from < 0) { found = 0; break; }
                const int at = s.lastIndexOf(sub, from);
                if (at < 0) { found = 0; break; }
                found = at + 1;
                from = at - 1;
            }
        }
        sqlite3_result_int64(ctx, found);
    });
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        // Counts UTF-16 code units, so a character outside the BMP counts as 2.
        sqlite3_result_int64(ctx, argText(argv[0]).size());
    });
}

void fnLengthb(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        // Counts UTF-8 bytes: 'é' counts as 2.
        sqlite3_result_int64(ctx, argText(argv[0]).toUtf8().size());
    });
}

namespace {

void padImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        const qint64 n = argInt(argv[1]);
        const QString padText = argc > 2 ? argText(argv[2]) : QStringLiteral(" ");
        // A target length below 1 or an empty pad text gives null.
        if (n < 1 || padText.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        // 32767 is the largest result length allowed.
        if (n > 32767) oraError(QStringLiteral("ORA-01489: result of string concatenation is too long"));
        // A text already long enough is cut from the left end for both LPAD and RPAD:
        // LPAD('abcdef', 3) gives 'abc'.
        if (s.size() >= n) {
            resultText(ctx, s.left(static_cast<int>(n)));
            return;
        }
        QString fill;
        const int need = static_cast<int>(n - s.size());
        fill.reserve(need);
        while (fill.size() < need) fill += padText;
        // The pad text is repeated, then cut to fit: RPAD('ab', 7, 'xy') needs 5 characters, so
        // 'xyxyxy' is cut to 'xyxyx' and the result is 'abxyxyx'.
        fill.truncate(need);
        resultText(ctx, left ? fill + s : s + fill);
    });
}

}  // namespace

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { padImpl(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { padImpl(ctx, argc, argv, false); }

namespace {

QString trimSet(const QString& s, const QString& set, bool leading, bool trailing)
{
    // The set is a set of single characters, not a substring: LTRIM('xxyabc', 'xy') gives 'abc'.
    // Trimming stops at the first character not in the set.
    int b = 0, e = s.size();
    if (leading)
        while (b < e && set.contains(s[b])) ++b;
    if (trailing)
        while (e > b && set.contains(s[e - 1])) --e;
    return s.mid(b, e - b);
}

}  // namespace

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, trimSet(argText(argv[0]), argc > 1 ? argText(argv[1]) : QStringLiteral(" "), true, false));
    });
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, trimSet(argText(argv[0]), argc > 1 ? argText(argv[1]) : QStringLiteral(" "), false, true));
    });
}

void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // argv[1] is the mode and argv[2] the character; the mode is not null-checked.
        if (isNull(argv[0]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString ch = argText(argv[2]);
        if (ch.size() != 1) oraError(QStringLiteral("ORA-30001: trim set should have only one character"));
        const QString mode = argText(argv[1]);
        // Mode "T" trims only the end and "L" only the start; any other mode, including empty,
        // trims both.
        resultText(ctx, trimSet(argText(argv[0]), ch, mode != QLatin1String("T"), mode != QLatin1String("L")));
    });
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QString s = argText(argv[0]);
        // A null search string returns the source unchanged.
        if (isNull(argv[1])) {
            resultText(ctx, s);
            return;
        }
        const QString from = argText(argv[1]);
        // Without a replacement, each occurrence is removed.
        const QString to = argc > 2 ? argText(argv[2]) : QString();
        resultText(ctx, s.replace(from, to));
    });
}

void fnTranslate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]), from = argText(argv[1]), to = argText(argv[2]);
        QString out;
        out.reserve(s.size());
        for (QChar c : s) {
            // The first occurrence in the from text decides the mapping. Characters whose position
            // has no counterpart in to are deleted: TRANSLATE('abc', 'abc', 'x') gives 'x'.
            const int k = from.indexOf(c);
            if (k < 0) out += c;
            else if (k < to.size()) out += to[k];
        }
        resultText(ctx, out);
    });
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 n = argInt(argv[0]);
        // Accepts only Unicode code points, 0 through 0x10FFFF.
        if (n < 0 || n > 0x10FFFF) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n));
        const char32_t cp = static_cast<char32_t>(n);
        // fromUcs4 writes a code point above the BMP as two UTF-16 units.
        resultText(ctx, QString::fromUcs4(&cp, 1));
    });
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        // toUcs4 joins a surrogate pair, so the first full code point is returned; empty text
        // gives 0.
        sqlite3_result_int64(ctx, s.isEmpty() ? 0 : static_cast<qint64>(s.toUcs4().value(0)));
    });
}

}  // namespace arven::sql::orafn
