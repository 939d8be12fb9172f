// Splitting ZPL bytes into commands. Printers ignore line breaks inside a
// format, so they are removed from parameters; the payloads of binary
// downloads are counted out by their declared size instead of scanned.
#include "zpl/zpl_commands.h"

#include "zpl/zpl_limits.h"

namespace arven::labels::zpl {

namespace {

bool isPrefix(char c) { return c == '^' || c == '~'; }

QByteArray withoutLineBreaks(QByteArray b)
{
    b.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return b;
}

// Index just after the `n`-th comma from `from`, or -1 when a prefix comes first.
qsizetype afterCommas(const QByteArray& bytes, qsizetype from, int n)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (isPrefix(bytes[i])) return -1;
        if (bytes[i] == ',' && --n == 0) return i + 1;
    }
    return -1;
}

// The declared byte count of a binary payload: ^GFB,<b>,... and ~DYd:f,B,x,<t>,...
qsizetype binaryLength(const Command& c, qsizetype headerEnd, const QByteArray& bytes, qsizetype start)
{
    const QList<QByteArray> parts = splitParams(withoutLineBreaks(bytes.mid(start, headerEnd - start)));
    bool ok = false;
    qsizetype n = 0;
    if (c.code == "GF" && parts.size() >= 2) n = parts[1].trimmed().toLongLong(&ok);
    if (c.code == "DY" && parts.size() >= 4) n = parts[3].trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : -1;
}

}  // namespace

QString Command::shown() const
{
    QString s = QLatin1Char(prefix) + QString::fromLatin1(code) + QString::fromUtf8(params);
    if (s.size() > 40) s = s.left(37) + QStringLiteral("...");
    return s;
}

std::vector<Command> splitCommands(const QByteArray& bytes)
{
    std::vector<Command> out;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n && !isPrefix(bytes[i])) ++i;
    while (i < n) {
        Command c;
        c.prefix = bytes[i];
        c.offset = i;
        qsizetype p = i + 1;
        // Line breaks may sit between a prefix and its code as anywhere else.
        while (c.code.size() < 2 && p < n) {
            const char ch = bytes[p];
            if (ch == '\r' || ch == '\n') { ++p; continue; }
            if (isPrefix(ch) && c.code.isEmpty()) break;
            c.code.append(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
            ++p;
        }
        const bool textData = c.prefix == '^' && (c.code == "FD" || c.code == "FV" || c.code == "FX");
        // Binary payloads: ^GFB and ~DY with format B or C.
        qsizetype end = -1;
        if (c.prefix == '^' && c.code == "GF" && p < n && QChar::toUpper(bytes[p]) == 'B') {
            const qsizetype h = afterCommas(bytes, p, 4);
            if (const qsizetype len = h < 0 ? -1 : binaryLength(c, h, bytes, p); len > 0) end = len < n - h ? h + len : n;
        } else if (c.prefix == '~' && c.code == "DY") {
            const qsizetype h = afterCommas(bytes, p, 5);
            const QList<QByteArray> head = splitParams(bytes.mid(p, h < 0 ? 0 : h - p));
            if (h > 0 && head.size() >= 2 && (head[1].trimmed().toUpper() == "B" || head[1].trimmed().toUpper() == "C"))
                if (const qsizetype len = binaryLength(c, h, bytes, p); len > 0) end = len < n - h ? h + len : n;
        }
        if (end >= 0) {
            const qsizetype h = c.code == "GF" ? afterCommas(bytes, p, 4) : afterCommas(bytes, p, 5);
            c.params = withoutLineBreaks(bytes.mid(p, h - p)) + bytes.mid(h, end - h);
            i = end;
        } else {
            qsizetype q = p;
            while (q < n && !(textData ? bytes[q] == '^' : isPrefix(bytes[q]))) ++q;
            c.params = withoutLineBreaks(bytes.mid(p, q - p));
            i = q;
        }
        if (!c.code.isEmpty()) {
            if (static_cast<qsizetype>(out.size()) >= limits::kCommands)
                throw ZplLimitError(QStringLiteral("mais de %1 comandos").arg(limits::kCommands));
            out.push_back(std::move(c));
        }
        while (i < n && !isPrefix(bytes[i])) ++i;
    }
    return out;
}

QList<QByteArray> splitParams(const QByteArray& params, int maxParts)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (params[i] != ',') continue;
        if (maxParts > 0 && out.size() == maxParts - 1) break;
        out.append(params.mid(start, i - start));
        start = i + 1;
    }
    out.append(params.mid(start));
    return out;
}

}  // namespace arven::labels::zpl
