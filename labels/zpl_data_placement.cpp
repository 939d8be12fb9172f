// Database values placed into ZPL label text (zpl_data_placement.h). The
// layout's own text is split into commands as the printer splits it; each
// value is then judged by the command it lands in.
#include "labels/zpl_data_placement.h"

#include "platform/data/errors.h"

#include <map>

namespace arven::labels {

namespace {

bool isPrefix(QChar c) { return c == u'^' || c == u'~'; }
bool isBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// One command of the layout's own text.
struct Command {
    qsizetype at = 0;       // its prefix
    QChar prefix;
    QString code;           // upper case, up to two characters
    qsizetype codeEnd = 0;  // just after the code
    qsizetype end = 0;      // where the next command starts, or the text ends

    bool isFormat(const char* c) const { return prefix == u'^' && code == QLatin1String(c); }
    bool isFieldData() const { return isFormat("FD") || isFormat("FV"); }
    // Field data and comments run to the next caret: a tilde there is text.
    bool isTextData() const { return isFieldData() || isFormat("FX"); }
    bool changesPrefix() const { return code == QLatin1String("CC") || code == QLatin1String("CT"); }
    bool endsField() const { return isFormat("FS") || isFormat("XA") || isFormat("XZ"); }
};

// The code after the prefix at `at`: up to two characters, line breaks
// between them skipped; a prefix right after a prefix starts nothing.
void readCode(const QString& text, Command& c)
{
    qsizetype p = c.at + 1;
    while (c.code.size() < 2 && p < text.size()) {
        const QChar ch = text[p];
        if (isBreak(ch)) {
            ++p;
            continue;
        }
        if (isPrefix(ch) && c.code.isEmpty()) break;
        c.code += ch.toUpper();
        ++p;
    }
    c.codeEnd = p;
}

std::vector<Command> splitLayout(const QString& text)
{
    std::vector<Command> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !isPrefix(text[i])) ++i;
    while (i < n) {
        Command c;
        c.at = i;
        c.prefix = text[i];
        readCode(text, c);
        qsizetype q = c.codeEnd;
        while (q < n && !(c.isTextData() ? text[q] == u'^' : isPrefix(text[q]))) ++q;
        c.end = q;
        out.push_back(c);
        i = q;
    }
    return out;
}

// Whether text put at `p` would become part of the code of a prefix at
// `at`: fewer letters than the code takes stand between them (^A takes one,
// its font name being a parameter; every other command two).
bool landsInCode(const QString& text, qsizetype at, qsizetype p)
{
    int letters = 0;
    QChar first;
    for (qsizetype k = at + 1; k < p && letters < 2; ++k) {
        if (isBreak(text[k])) continue;
        if (letters == 0) first = text[k].toUpper();
        ++letters;
    }
    const int needed = text[at] == u'^' && first == u'A' ? 1 : 2;
    return letters < needed;
}

// A tilde of field data within two letters before `p`: on a printer that
// takes control commands anywhere, a value there would finish one.
bool followsTildeInData(const QString& text, const Command& c, qsizetype p)
{
    int letters = 0;
    for (qsizetype k = p - 1; k >= c.codeEnd && letters < 2; --k) {
        if (isBreak(text[k])) continue;
        if (text[k] == u'~') return true;
        ++letters;
    }
    return false;
}

// A control command written inside text data (~CC, ~CT), which a printer
// may act on even there.
QString prefixChangeInData(const QString& text, const Command& c)
{
    for (qsizetype k = c.codeEnd; k < c.end; ++k) {
        if (text[k] != u'~') continue;
        Command inner;
        inner.at = k;
        inner.prefix = u'~';
        readCode(text, inner);
        if (inner.changesPrefix()) return QLatin1Char('~') + inner.code;
    }
    return {};
}

int firstParameter(const QString& text, const Command& c)
{
    QString params = text.mid(c.codeEnd, c.end - c.codeEnd);
    params.removeIf([](QChar ch) { return isBreak(ch); });
    return params.section(QLatin1Char(','), 0, 0).trimmed().toInt();
}

// The indicator a ^FH of the layout sets: its first character, '_' without one.
QChar indicatorOf(const QString& text, const Command& c)
{
    for (qsizetype k = c.codeEnd; k < c.end; ++k)
        if (!isBreak(text[k])) return text[k];
    return u'_';
}

bool mustEscape(QChar ch, QChar indicator)
{
    return ch == u'^' || ch == u'~' || ch.unicode() < 0x20 || ch.unicode() == 0x7F ||
           (!indicator.isNull() && ch == indicator);
}

bool needsEscapes(const QString& value)
{
    for (QChar ch : value)
        if (mustEscape(ch, QChar())) return true;
    return false;
}

// Every character that could start a command or an escape, or that the
// printer would drop, as the indicator and two hex digits of its byte; all
// of them are ASCII, one byte in any encoding the port uses.
QString escaped(const QString& value, QChar indicator)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        if (mustEscape(ch, indicator))
            out += indicator + QStringLiteral("%1").arg(uint(ch.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out;
}

bool beyondAscii(const QString& value)
{
    for (QChar ch : value)
        if (ch.unicode() >= 0x80) return true;
    return false;
}

// Indicators a new ^FH may take: '_' first, then marks a text rarely holds.
const QString kIndicators = QStringLiteral("_\\|#@!%&*+=?$/;:'\"[]{}()-.");

class Placement {
public:
    Placement(const std::vector<LabelPiece>& pieces, const QString& layoutId) : pieces_(pieces), layout_(layoutId)
    {
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (pieces[k].fromDatabase) slots_.push_back({k, text_.size()});
            else {
                starts_.push_back(text_.size());
                text_ += pieces[k].text;
            }
        }
        commands_ = splitLayout(text_);
    }

    std::vector<QString> run()
    {
        std::vector<QString> out(pieces_.size());
        if (slots_.empty()) {
            for (size_t k = 0; k < pieces_.size(); ++k) out[k] = pieces_[k].text;
            return out;
        }
        refusePrefixChanges();
        std::vector<QString> values(pieces_.size());
        std::map<qsizetype, QString> inserted;  // text put before a position of the layout's text
        size_t s = 0;
        // Values before the first command stand outside any command.
        for (; s < slots_.size() && (commands_.empty() || slots_[s].at <= commands_.front().at); ++s)
            values[slots_[s].piece] = outsideField(slots_[s]);
        int characterSet = 0;
        QChar hex;  // the indicator in force in the current field; null: none
        for (size_t c = 0; c < commands_.size(); ++c) {
            const Command& cmd = commands_[c];
            if (cmd.isFormat("CI")) characterSet = firstParameter(text_, cmd);
            if (cmd.endsField()) hex = QChar();
            if (cmd.isFormat("FH")) hex = indicatorOf(text_, cmd);
            const qsizetype next = c + 1 < commands_.size() ? commands_[c + 1].at : text_.size();
            const size_t first = s;
            while (s < slots_.size() && slots_[s].at <= next) ++s;
            // The values of this command: slots (first .. s), at > cmd.at.
            for (size_t k = first; k < s; ++k) {
                refuseForCharacterSet(slots_[k], characterSet);
                if (landsInCode(text_, cmd.at, slots_[k].at)) refuseInCode(slots_[k]);
            }
            if (!cmd.isFieldData()) {
                // ^FH and ^CI decide how the text after them is read: a value
                // there would choose the escapes or the encoding itself.
                if (cmd.isFormat("FH") || cmd.isFormat("CI"))
                    for (size_t k = first; k < s; ++k) refuseInReading(slots_[k], cmd);
                for (size_t k = first; k < s; ++k) values[slots_[k].piece] = outsideField(slots_[k]);
                continue;
            }
            bool needed = false;
            for (size_t k = first; k < s; ++k) {
                if (followsTildeInData(text_, cmd, slots_[k].at)) refuseInCode(slots_[k]);
                needed = needed || needsEscapes(value(slots_[k]));
            }
            if (hex.isNull() && needed) {
                hex = freeIndicator(c, slots_[first]);
                inserted[cmd.at] += QStringLiteral("^FH") + hex;
            }
            for (size_t k = first; k < s; ++k)
                values[slots_[k].piece] = hex.isNull() ? value(slots_[k]) : escaped(value(slots_[k]), hex);
        }
        // The layout's text as it stands, with the ^FH added before its fields.
        for (size_t k = 0, literal = 0; k < pieces_.size(); ++k) {
            if (pieces_[k].fromDatabase) {
                out[k] = values[k];
                continue;
            }
            const qsizetype start = starts_[literal++];
            const QString& own = pieces_[k].text;
            QString& o = out[k];
            for (qsizetype i = 0; i < own.size(); ++i) {
                if (auto it = inserted.find(start + i); it != inserted.end()) o += it->second;
                o += own[i];
            }
        }
        return out;
    }

private:
    struct Slot {
        size_t piece;  // index of the value's piece
        qsizetype at;  // where it goes in the layout's own text
    };

    const QString& value(const Slot& s) const { return pieces_[s.piece].text; }
    const QString& column(const Slot& s) const { return pieces_[s.piece].column; }
    QString layoutName() const { return QStringLiteral("Layout Etiqueta (") + layout_ + QLatin1Char(')'); }

    [[noreturn]] void refuse(const QString& message) const { throw Exception(message + QStringLiteral(" Por favor verifique.")); }

    // Outside field data there is no escape: a value may go there only
    // when it holds no prefix.
    QString outsideField(const Slot& s) const
    {
        for (QChar ch : value(s))
            if (isPrefix(ch))
                refuse(QStringLiteral("O valor da coluna (") + column(s) + QStringLiteral(") contém ^ ou ~ e o ") +
                       layoutName() + QStringLiteral(" o coloca fora de um campo de texto (^FD), onde viraria comando."));
        return value(s);
    }

    void refuseInCode(const Slot& s) const
    {
        if (value(s).isEmpty()) return;
        refuse(QStringLiteral("O ") + layoutName() + QStringLiteral(" coloca a coluna (") + column(s) +
               QStringLiteral(") no nome de um comando ZPL."));
    }

    void refuseInReading(const Slot& s, const Command& c) const
    {
        if (value(s).isEmpty()) return;
        refuse(QStringLiteral("O ") + layoutName() + QStringLiteral(" coloca a coluna (") + column(s) +
               QStringLiteral(") no comando ") + c.prefix + c.code + QStringLiteral(", que muda a leitura do texto seguinte."));
    }

    void refuseForCharacterSet(const Slot& s, int set) const
    {
        const bool multiByte = (set >= 14 && set <= 17) || set == 26;
        const bool utf16 = set == 29 || set == 30;
        if ((multiByte && beyondAscii(value(s))) || (utf16 && !value(s).isEmpty()))
            refuse(QStringLiteral("O ") + layoutName() + QStringLiteral(" usa a codificação ^CI%1, na qual o valor da coluna (")
                       .arg(set) +
                   column(s) + QStringLiteral(") não pode ser impresso com segurança; use ^CI28 (UTF-8)."));
    }

    void refusePrefixChanges() const
    {
        for (const Command& c : commands_) {
            QString change = c.changesPrefix() ? c.prefix + c.code : QString();
            if (change.isEmpty() && c.isTextData()) change = prefixChangeInData(text_, c);
            if (!change.isEmpty())
                refuse(QStringLiteral("O ") + layoutName() + QStringLiteral(" troca o caractere de comando ZPL (") + change +
                       QStringLiteral(") e por isso não pode receber textos do banco de dados."));
        }
    }

    // An indicator for a ^FH added before the field data `c`: one that
    // neither its text nor the field's later data (up to a ^FH of its own)
    // use, so the layout's own characters print as before.
    QChar freeIndicator(size_t c, const Slot& s) const
    {
        QString used;
        for (size_t k = c; k < commands_.size(); ++k) {
            const Command& cmd = commands_[k];
            if (k > c && (cmd.endsField() || cmd.isFormat("FH"))) break;
            if (cmd.isFieldData()) used += text_.mid(cmd.codeEnd, cmd.end - cmd.codeEnd);
        }
        for (QChar candidate : kIndicators)
            if (!used.contains(candidate)) return candidate;
        refuse(QStringLiteral("O campo de texto do ") + layoutName() + QStringLiteral(" onde entra a coluna (") + column(s) +
               QStringLiteral(") usa todos os indicadores possíveis de ^FH."));
    }

    const std::vector<LabelPiece>& pieces_;
    QString layout_;
    QString text_;                   // the layout's own text, values left out
    std::vector<qsizetype> starts_;  // where each layout piece starts in it
    std::vector<Slot> slots_;
    std::vector<Command> commands_;
};

}  // namespace

std::vector<QString> placeDatabaseText(const std::vector<LabelPiece>& pieces, const QString& layoutId)
{
    return Placement(pieces, layoutId).run();
}

QString composedLabel(const std::vector<LabelPiece>& pieces, const QString& layoutId)
{
    QString out;
    for (const QString& piece : placeDatabaseText(pieces, layoutId)) out += piece;
    return out;
}

}  // namespace arven::labels
