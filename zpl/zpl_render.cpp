// The label preview's interpreter: walks the command stream, keeps the
// format settings (home, defaults of fonts and barcodes, print width and
// length, encoding) and the field being built, turns each finished field
// into ink and stamps it on a page of printer dots. Reverse fields invert
// what lies under them, as on the printer.
#include "zpl/zpl_render.h"

#include "zpl/zpl_commands.h"
#include "zpl/zpl_graphic_data.h"
#include "zpl/zpl_limits.h"
#include "zpl/zpl_object_store.h"
#include "zpl_barcodes.h"
#include "zpl_layer.h"
#include "zpl_text.h"

#include <QPainter>
#include <QBuffer>
#include <QImageReader>
#include <QPainterPath>
#include <QSet>
#include <cmath>
#include <optional>

namespace arven::labels {

using namespace zpl;

namespace {

// The default is returned when the parameter is missing or is not wholly a number: "12abc" gives
// `def`, not 12.
int toInt(const QList<QByteArray>& p, int i, int def)
{
    if (i >= p.size()) return def;
    bool ok = false;
    const int v = p[i].trimmed().toInt(&ok);
    return ok ? v : def;
}

// A number in 64 bits, so that a value past an int is seen (and refused)
// as what it is rather than wrapped.
qint64 toLong(const QList<QByteArray>& p, int i, qint64 def)
{
    if (i >= p.size()) return def;
    bool ok = false;
    const qint64 v = p[i].trimmed().toLongLong(&ok);
    return ok ? v : def;
}

// The command's name with its prefix, such as "^FO", as it appears in messages.
QString commandName(const Command& c) { return QLatin1Char(c.prefix) + QString::fromLatin1(c.code); }

// `v` when -limit <= v <= limit; otherwise the command is refused, naming
// the value and the limit.
int bounded(const Command& c, const QString& what, qint64 v, qint64 limit)
{
    // Limits are symmetric: ^FO40000,10 gives x 40000 > 32000, and the whole input is refused with
    // "^FO: x 40000 (limite 32000)". -40000 is refused the same way.
    if (v > limit || v < -limit)
        throw ZplLimitError(QStringLiteral("%1: %2 %3 (limite %4)").arg(commandName(c), what).arg(v).arg(limit));
    return static_cast<int>(v);
}

// Parameter `i` of `c` as a bounded int (its default when absent or unreadable).
int param(const Command& c, const QList<QByteArray>& p, int i, int def, const QString& what, qint64 limit)
{
    // The default goes through the bound as well, so a default over the limit would be refused
    // too.
    return bounded(c, what, toLong(p, i, def), limit);
}

double toDouble(const QList<QByteArray>& p, int i, double def)
{
    if (i >= p.size()) return def;
    bool ok = false;
    const double v = p[i].trimmed().toDouble(&ok);
    // inf and nan fall back to the default as well as unreadable text.
    return ok && std::isfinite(v) ? v : def;
}

// The first non-blank character of a parameter, upper-cased, so "y" and "Y" read alike.
char letter(const QList<QByteArray>& p, int i, char def)
{
    if (i >= p.size() || p[i].trimmed().isEmpty()) return def;
    const char c = p[i].trimmed()[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char orientation(const QList<QByteArray>& p, int i, char def)
{
    const char o = letter(p, i, def);
    return o == 'N' || o == 'R' || o == 'I' || o == 'B' ? o : def;
}

// The orientation letter as clockwise degrees, which place() uses to turn the ink.
int degrees(char o) { return o == 'R' ? 90 : o == 'I' ? 180 : o == 'B' ? 270 : 0; }

// Commands that change nothing on the picture: print speed, darkness,
// quantity, media handling, memory housekeeping.
bool withoutPictureEffect(const Command& c)
{
    // Commands in these sets are accepted without a report; any other command not handled below
    // goes on the unknown list.
    static const QSet<QByteArray> caret = {"PQ", "PR", "MD", "MM", "MN", "MT", "PF", "PH", "PS", "JZ", "XB",
                                           "SZ", "JU", "JS", "JJ", "MF", "JT", "FN"};
    static const QSet<QByteArray> tilde = {"SD", "TA", "JS", "JA", "PS", "PH", "JC"};
    return c.prefix == '^' ? caret.contains(c.code) : tilde.contains(c.code);
}

// Printer bitmap fonts: their cell in dots at 203 dpi, drawn with the
// scalable face at that size (or its whole multiples).
QSize bitmapFontCell(QChar font)
{
    // Scalable fonts get an invalid QSize, which is how resolvedFont tells them from bitmap fonts.
    switch (font.toLatin1()) {
    case 'A': return {5, 9};
    case 'B': return {7, 11};
    case 'C': case 'D': return {10, 18};
    case 'E': return {15, 28};
    case 'F': return {13, 26};
    case 'G': return {40, 60};
    case 'H': return {13, 21};
    case 'P': return {18, 20};
    case 'Q': return {24, 28};
    case 'R': return {31, 35};
    case 'S': return {35, 40};
    case 'T': return {46, 51};
    case 'U': return {54, 61};
    case 'V': return {71, 80};
    default: return {};
    }
}

// A height or width of 0 means not given; resolvedFont fills it in.
struct Font {
    QChar name = QLatin1Char('A');
    QString file;  // ^A@ / ^CW: a font in the printer's memory
    int height = 0;
    int width = 0;
};

// A finished field placed on the page.
struct Stamp {
    QImage ink;  // alpha only (one byte a dot): a label's fields wait in it until ^XZ
    QPoint at;
    // reverse turns each inked dot into the opposite of what lies under it; white paints it white;
    // otherwise it is painted black.
    bool reverse = false;
    bool white = false;
};

// Commands are fed one at a time through command(). A field gathers settings and data until ^FS,
// the next ^FO/^FT or ^XZ ends it, and finishField turns it into a stamp. The stamps of one label
// wait until endLabel draws them onto a page.
class Interpreter {
public:
    Interpreter(int dpi, ZplObjectStore& store) : dpi_(dpi), store_(store) {}

    void run(const std::vector<Command>& commands)
    {
        // A label still open after the last command is closed, with a problem noted.
        for (const Command& c : commands) command(c);
        if (inLabel_) {
            problems_ << QStringLiteral("Etiqueta sem ^XZ no fim");
            endLabel();
        }
        // Messages from commands outside any label are added to the last page. When no label was
        // drawn, they form a page with no image.
        if (pages.empty() && (!pendingUnknown_.isEmpty() || !pendingProblems_.isEmpty()))
            pages.push_back(ZplLabelImage{{}, pendingUnknown_, pendingProblems_, {}});
        else if (!pages.empty()) {
            pages.back().unknownCommands += pendingUnknown_;
            pages.back().problems += pendingProblems_;
        }
    }

    std::vector<ZplLabelImage> pages;

private:
    // One field between its origin and ^FS. finishField draws from a graphic first, then a barcode
    // with data, then text.
    struct Field {
        bool typeset = false;
        QPoint origin;
        std::optional<Font> font;
        // 0 means no orientation came from ^A, so the ^FW orientation applies.
        char fontOrientation = 0;
        bool reverse = false;
        std::optional<TextBlock> block;
        std::optional<BarcodeOptions> barcode;
        char barcodeOrientation = 'N';
        std::optional<Layer> graphic;
        QByteArray data;
        bool hasData = false;
        char hexIndicator = 0;
    };

    // Outside a label, messages are held as pending; startLabel moves them into the next label,
    // and run attaches what is left to the last page.
    QStringList& unknownList() { return inLabel_ ? unknown_ : pendingUnknown_; }
    QStringList& problemList() { return inLabel_ ? problems_ : pendingProblems_; }

    void command(const Command& c)
    {
        // Tilde commands take effect at once, inside a label or outside one.
        if (c.prefix == '~') {
            if (c.code == "DG") downloadGraphic(c);
            else if (c.code == "DY") downloadObject(c);
            else if (!withoutPictureEffect(c)) unknownList() << c.shown();
            return;
        }
        if (c.code == "XA") {
            startLabel();
            return;
        }
        // Outside a label, caret commands are only reported; a stray ^XZ is dropped without a
        // message.
        if (!inLabel_) {
            if (c.code != "XZ") pendingUnknown_ << c.shown() + QStringLiteral(" (fora de ^XA...^XZ)");
            return;
        }
        const QList<QByteArray> p = splitParams(c.params);
        const QByteArray& code = c.code;
        if (code == "XZ") endLabel();
        else if (code == "FO" || code == "FT") {
            // A new origin closes a field that already has content but no ^FS, so its ink is kept.
            // An origin given before any content just replaces the earlier one.
            if (fieldHasContent()) finishField();
            field_.typeset = code == "FT";
            // ^LH is added when the origin is read, so a later ^LH does not move fields already
            // placed.
            field_.origin = home_ + QPoint(param(c, p, 0, 0, QStringLiteral("x"), limits::kCoordinateDots),
                                           param(c, p, 1, 0, QStringLiteral("y"), limits::kCoordinateDots));
        } else if (code == "FS") finishField();
        else if (code == "FD" || code == "FV") {
            // Data from several ^FD/^FV adds up, and the total is checked before appending: 3000
            // bytes held plus 100 new is 3100 > 3072, so the input is refused.
            bounded(c, QStringLiteral("dados do campo em bytes"), field_.data.size() + c.params.size(), limits::kFieldDataBytes);
            field_.data += c.params;
            field_.hasData = true;
        } else if (code == "FX") {
            // a comment
        } else if (code == "LH") {
            home_ = QPoint(param(c, p, 0, 0, QStringLiteral("x"), limits::kCoordinateDots),
                           param(c, p, 1, 0, QStringLiteral("y"), limits::kCoordinateDots));
        } else if (code == "PW") printWidth_ = param(c, p, 0, printWidth_, QStringLiteral("largura em pontos"), limits::kWidthDots);
        else if (code == "LL") labelLength_ = param(c, p, 0, labelLength_, QStringLiteral("comprimento em pontos"), limits::kLengthDots);
        else if (code == "LS") labelShift_ = param(c, p, 0, 0, QStringLiteral("deslocamento em pontos"), limits::kCoordinateDots);
        else if (code == "LT") labelTop_ = param(c, p, 0, 0, QStringLiteral("deslocamento em pontos"), limits::kCoordinateDots);
        else if (code == "PQ") bounded(c, QStringLiteral("quantidade"), toLong(p, 0, 1), limits::kPrintQuantity);
        else if (code == "PO") invert_ = letter(p, 0, 'N') == 'I';
        else if (code == "PM") mirror_ = letter(p, 0, 'N') == 'Y';
        else if (code == "LR") reverseAll_ = letter(p, 0, 'N') == 'Y';
        else if (code == "CI") {
            // Only ^CI28 turns on UTF-8; every other set reads the field bytes as Latin-1.
            const int set = toInt(p, 0, 0);
            utf8_ = set == 28;
            if (set == 29 || set == 30) problems_ << QStringLiteral("^CI%1 (UTF-16) lido como Latin-1").arg(set);
        } else if (code == "FW") fieldOrientation_ = orientation(p, 0, 'N');
        else if (code == "CF") {
            // An empty font letter keeps the earlier one, while a missing height or width resets
            // it to 0.
            defaultFont_.name = p.isEmpty() || p[0].trimmed().isEmpty() ? defaultFont_.name : QLatin1Char(p[0].trimmed()[0]);
            defaultFont_.file.clear();
            defaultFont_.height = param(c, p, 1, 0, QStringLiteral("altura em pontos"), limits::kCoordinateDots);
            defaultFont_.width = param(c, p, 2, 0, QStringLiteral("largura em pontos"), limits::kCoordinateDots);
        } else if (code[0] == 'A') {
            Font f;
            // A bare ^A is taken as font 0.
            f.name = QLatin1Char(code.size() > 1 ? code[1] : '0');
            field_.fontOrientation = orientation(p, 0, fieldOrientation_);
            f.height = param(c, p, 1, 0, QStringLiteral("altura em pontos"), limits::kCoordinateDots);
            f.width = param(c, p, 2, 0, QStringLiteral("largura em pontos"), limits::kCoordinateDots);
            // ^A@ names its file in the fourth parameter; any other letter takes the file that ^CW
            // assigned to it, if any.
            if (f.name == QLatin1Char('@') && p.size() > 3) f.file = QString::fromLatin1(p[3].trimmed());
            else if (auto a = aliases_.find(f.name); a != aliases_.end()) f.file = *a;
            field_.font = f;
        } else if (code == "CW") {
            if (p.size() >= 2 && !p[0].trimmed().isEmpty())
                aliases_[QChar::fromLatin1(p[0].trimmed()[0])] = QString::fromLatin1(p[1].trimmed());
        } else if (code == "FB") {
            // A width of 0 is resolved in finishField to the room left on the page. At least one
            // line is kept.
            field_.block = TextBlock{param(c, p, 0, 0, QStringLiteral("largura em pontos"), limits::kCoordinateDots),
                                     std::max(1, param(c, p, 1, 1, QStringLiteral("linhas"), limits::kBlockLines)),
                                     param(c, p, 2, 0, QStringLiteral("espaço entre linhas"), limits::kLineSpacingDots),
                                     letter(p, 3, 'L'),
                                     param(c, p, 4, 0, QStringLiteral("recuo em pontos"), limits::kCoordinateDots)};
        } else if (code == "FR") field_.reverse = true;
        else if (code == "FH") field_.hexIndicator = c.params.isEmpty() ? '_' : c.params[0];
        else if (code == "BY") {
            byWidth_ = std::max(1, param(c, p, 0, byWidth_, QStringLiteral("largura do módulo em pontos"), limits::kModuleDots));
            // The wide-to-narrow ratio is kept between 2.0 and 3.0, whatever is written.
            byRatio_ = std::clamp(toDouble(p, 1, byRatio_), 2.0, 3.0);
            byHeight_ = std::max(1, param(c, p, 2, byHeight_, QStringLiteral("altura em pontos"), limits::kCoordinateDots));
        } else if (code == "BC" || code == "BE" || code == "B2") barcodeCommand(c, p);
        else if (code == "BQ" || code == "BX") matrixCommand(c, p);
        else if (code == "GB" || code == "GC" || code == "GE" || code == "GD") shapeCommand(c, p);
        else if (code == "GF") graphicField(c);
        else if (code == "XG" || code == "IM") recallGraphic(c, p);
        else if (!withoutPictureEffect(c)) unknown_ << c.shown();
    }

    void startLabel()
    {
        // ^XA inside an open label first closes that label and draws its page.
        if (inLabel_) endLabel();
        // Every ^XA is counted, including one that closes an open label.
        if (++labels_ > limits::kLabels)
            throw ZplLimitError(QStringLiteral("^XA: mais de %1 etiquetas nesta entrada").arg(limits::kLabels));
        inLabel_ = true;
        stamps_.clear();
        unknown_ = pendingUnknown_;
        problems_ = pendingProblems_;
        pendingUnknown_.clear();
        pendingProblems_.clear();
        // Each label starts with an empty field, while the format settings carry over.
        field_ = Field{};
    }

    bool fieldHasContent() const { return field_.graphic.has_value() || field_.hasData; }

    // With ^FH, the indicator followed by two hex digits becomes that byte: "_41B" with '_' gives
    // "AB". A pair that is not hex, or an indicator too near the end, stays as written.
    QByteArray fieldBytes() const
    {
        if (!field_.hexIndicator) return field_.data;
        QByteArray out;
        const QByteArray& d = field_.data;
        for (qsizetype i = 0; i < d.size(); ++i) {
            if (d[i] == field_.hexIndicator && i + 2 < d.size()) {
                bool ok = false;
                const int v = d.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    out.append(static_cast<char>(v));
                    i += 2;
                    continue;
                }
            }
            out.append(d[i]);
        }
        return out;
    }

    QString fieldText() const
    {
        const QByteArray b = fieldBytes();
        // The text is UTF-8 only after ^CI28, Latin-1 otherwise.
        return utf8_ ? QString::fromUtf8(b) : QString::fromLatin1(b);
    }

    // A barcode with no data draws nothing. The field is always reset at the end, drawn or not.
    void finishField()
    {
        Layer layer;
        int rotation = 0;
        QString problem;
        if (field_.graphic) {
            layer = std::move(*field_.graphic);
        } else if (field_.barcode && field_.hasData) {
            if (field_.barcode->type == BarcodeOptions::Type::Code128 && field_.data.contains(">8"))
                problems_ << QStringLiteral("^BC: FNC1 (>8) não codificado em ^FD%1").arg(QString::fromUtf8(field_.data));
            layer = barcodeLayer(*field_.barcode, fieldBytes(), &problem);
            rotation = degrees(field_.barcodeOrientation);
            if (layer.isNull())
                problems_ << QStringLiteral("Código de barras com ^FD%1 não desenhado: %2")
                                 .arg(QString::fromUtf8(field_.data), problem);
        } else if (field_.hasData) {
            const Font f = resolvedFont();
            TextStyle style{fontFamily(f), f.height, f.width};
            const QString text = fieldText();
            if (field_.block) {
                TextBlock b = *field_.block;
                if (b.justify == 'J') problems_ << QStringLiteral("^FB justificado (J) desenhado alinhado à esquerda");
                // A block with no width runs to the page's right edge, and is at least 1 dot wide:
                // with ^PW812 and origin x 100 it is 712.
                if (b.width <= 0) b.width = std::max(1, pageWidth() - field_.origin.x());
                layer = blockLayer(text, style, b);
            } else {
                layer = textLayer(text, style);
            }
            // Text turns by the ^A orientation when one was given, otherwise by ^FW.
            rotation = degrees(field_.fontOrientation ? field_.fontOrientation : fieldOrientation_);
        }
        if (!layer.isNull()) place(layer, rotation);
        field_ = Field{};
    }

    Font resolvedFont() const
    {
        // Bitmap example: font D (cell 10 x 18) asked at 36 high and 20 wide. mh = round(36/18) =
        // 2 and mw = round(20/10) = 2, so the height is 36 and the width round(10 * 2 * 1.6) = 32.
        Font f = field_.font ? *field_.font : defaultFont_;
        const QSize cell = bitmapFontCell(f.name);
        if (cell.isValid()) {
            // Bitmap fonts grow by whole multiples of their cell.
            const int mh = f.height > 0 ? std::max(1, int(std::lround(double(f.height) / cell.height()))) : 0;
            const int mw = f.width > 0 ? std::max(1, int(std::lround(double(f.width) / cell.width()))) : 0;
            // With only a height the width multiple follows it; with neither size, both multiples
            // are 1.
            const int ky = mh ? mh : (mw ? mw : 1);
            const int kx = mw ? mw : ky;
            // The condensed face at width = height advances about 0.6 of the
            // height per character; a bitmap cell's width is its advance.
            f.height = cell.height() * ky;
            f.width = int(std::lround(cell.width() * kx * 1.6));
            return f;
        }
        if (f.height <= 0 && f.width <= 0) {
            // A scalable font with no size takes the ^CF sizes, or 15 dots high and as wide when
            // ^CF set none.
            f.height = defaultFont_.height > 0 ? defaultFont_.height : 15;
            f.width = defaultFont_.width > 0 ? defaultFont_.width : f.height;
        }
        // A single size given stands for both.
        if (f.height <= 0) f.height = f.width;
        if (f.width <= 0) f.width = f.height;
        return f;
    }

    QString fontFamily(const Font& f)
    {
        // An empty family means the default face; a named file that is not in the store is
        // reported and also gives the default.
        if (f.file.isEmpty()) return {};
        const QString family = store_.fontFamily(f.file);
        if (family.isEmpty())
            problems_ << QStringLiteral("Fonte %1 não está na memória da impressora; usada a fonte 0").arg(f.file);
        return family;
    }

    void barcodeCommand(const Command& c, const QList<QByteArray>& p)
    {
        BarcodeOptions s;
        s.type = c.code == "BC" ? BarcodeOptions::Type::Code128
                 : c.code == "BE" ? BarcodeOptions::Type::Ean13 : BarcodeOptions::Type::Interleaved2of5;
        field_.barcodeOrientation = orientation(p, 0, fieldOrientation_);
        s.moduleWidth = byWidth_;
        s.ratio = byRatio_;
        // The height comes from the barcode command, or from ^BY when it is absent, and is at
        // least 1.
        s.height = std::max(1, param(c, p, 1, byHeight_, QStringLiteral("altura em pontos"), limits::kCoordinateDots));
        s.printText = letter(p, 2, 'Y') == 'Y';
        s.textAbove = letter(p, 3, 'N') == 'Y';
        if (c.code == "B2") s.checkDigit = letter(p, 4, 'N') == 'Y';
        if (c.code == "BC") {
            const char mode = letter(p, 5, 'N');
            if (mode == 'U' || mode == 'D')
                problems_ << QStringLiteral("^BC modo %1 desenhado como modo N").arg(QLatin1Char(mode));
        }
        field_.barcode = s;
    }

    void matrixCommand(const Command& c, const QList<QByteArray>& p)
    {
        BarcodeOptions s;
        s.moduleWidth = byWidth_;
        s.height = byHeight_;
        if (c.code == "BQ") {
            s.type = BarcodeOptions::Type::QrCode;
            field_.barcodeOrientation = 'N';
            // QR magnification defaults by resolution: 2 at 203 dpi, 3 at 300, 6 at 600 and above.
            const int byDpi = dpi_ >= 600 ? 6 : dpi_ >= 300 ? 3 : 2;
            s.magnification = std::max(1, param(c, p, 2, byDpi, QStringLiteral("ampliação"), limits::kMagnification));
        } else {
            s.type = BarcodeOptions::Type::DataMatrix;
            field_.barcodeOrientation = orientation(p, 0, fieldOrientation_);
            s.moduleSize = param(c, p, 1, 0, QStringLiteral("módulo em pontos"), limits::kCoordinateDots);
            // A missing quality parameter reads as 0 and is reported as well.
            const int quality = toInt(p, 2, 0);
            if (quality != 200)
                problems_ << QStringLiteral("^BX qualidade %1 desenhada como ECC 200").arg(quality);
        }
        field_.barcode = s;
    }

    // Shapes are drawn as black ink on a transparent image; the W colour is applied only when the
    // stamp is painted.
    void shapeCommand(const Command& c, const QList<QByteArray>& p)
    {
        Layer l;
        auto size = [&](int i, int def, const QString& what) { return param(c, p, i, def, what, limits::kCoordinateDots); };
        const QString kWidth = QStringLiteral("largura em pontos"), kHeight = QStringLiteral("altura em pontos"),
                      kThickness = QStringLiteral("espessura em pontos");
        if (c.code == "GB") {
            // The thickness is at least 1, and each side at least the thickness, so ^GB with no
            // sizes is a 1 x 1 dot.
            const int t = std::max(1, size(2, 1, kThickness));
            const int w = std::max(t, size(0, t, kWidth));
            const int h = std::max(t, size(1, t, kHeight));
            checkFieldDots(commandName(c), w, h);
            const int rounding = std::clamp(toInt(p, 4, 0), 0, 8);
            l.white = letter(p, 3, 'B') == 'W';
            l.ink = blankInk(w, h);
            // Rounding 0..8 sets the corner radius in sixteenths of the shorter side: 100 x 40
            // with rounding 8 gives radius 20, so the ends are half circles.
            const double radius = rounding * std::min(w, h) / 16.0;
            QPainterPath outer, inner;
            outer.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
            // The border is the outer shape minus the inner one. When the thickness fills the box
            // there is no inner shape and the box is solid: ^GB100,1,1 is a one-dot line.
            if (w - 2 * t > 0 && h - 2 * t > 0) {
                const double r = std::max(0.0, radius - t);
                inner.addRoundedRect(QRectF(t, t, w - 2 * t, h - 2 * t), r, r);
            }
            QPainter painter(&l.ink);
            painter.fillPath(outer.subtracted(inner), Qt::black);
        } else if (c.code == "GC" || c.code == "GE") {
            const bool circle = c.code == "GC";
            const int t = std::max(1, size(circle ? 1 : 2, 1, kThickness));
            // A circle's diameter, or an ellipse's width and height, is at least 3 dots.
            const int w = std::max(3, circle ? size(0, 3, kWidth) : size(0, t, kWidth));
            const int h = circle ? w : std::max(3, size(1, t, kHeight));
            checkFieldDots(commandName(c), w, h);
            l.white = letter(p, circle ? 2 : 3, 'B') == 'W';
            l.ink = blankInk(w, h);
            QPainterPath outer, inner;
            outer.addEllipse(QRectF(0, 0, w, h));
            if (w - 2 * t > 0 && h - 2 * t > 0) inner.addEllipse(QRectF(t, t, w - 2 * t, h - 2 * t));
            QPainter painter(&l.ink);
            painter.fillPath(outer.subtracted(inner), Qt::black);
        } else {  // GD
            const int t = std::max(1, size(2, 1, kThickness));
            const int w = std::max(t, size(0, t, kWidth));
            const int h = std::max(1, size(1, t, kHeight));
            checkFieldDots(commandName(c), w, h);
            l.white = letter(p, 3, 'B') == 'W';
            const char lean = letter(p, 4, 'R');
            l.ink = blankInk(w, h);
            QPolygonF poly;
            // 'L' or '\' runs from the top left down to the bottom right; any other value runs
            // from the bottom left up. The stroke is t dots wide across.
            if (lean == 'L' || lean == '\\') poly << QPointF(0, 0) << QPointF(t, 0) << QPointF(w, h) << QPointF(w - t, h);
            else poly << QPointF(0, h) << QPointF(t, h) << QPointF(w, 0) << QPointF(w - t, 0);
            QPainter painter(&l.ink);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(poly);
        }
        l.box = QRectF(0, 0, l.ink.width(), l.ink.height());
        // ^FT places a shape by its bottom left corner.
        l.typesetOrigin = QPointF(0, l.ink.height());
        field_.graphic = std::move(l);
    }

    void graphicField(const Command& c)
    {
        // At most five parts, so commas inside the picture data stay in the last one.
        const QList<QByteArray> p = splitParams(c.params, 5);
        QString problem;
        const char format = letter(p, 0, 'A');
        // Parameters: format, a third parameter not read here, total bytes, bytes per row, then
        // the data.
        const QImage img = decodeGraphicData(p.value(4), format, toLong(p, 2, 0), toLong(p, 3, 0), &problem, commandName(c));
        if (img.isNull()) {
            problems_ << QStringLiteral("^GF não desenhado: %1").arg(problem);
            return;
        }
        field_.graphic = pictureLayer(img);
    }

    void recallGraphic(const Command& c, const QList<QByteArray>& p)
    {
        // The name as written; the store normalizes it.
        const QString name = QString::fromLatin1(p.value(0).trimmed());
        const QImage img = store_.graphic(name);
        if (img.isNull()) {
            problems_ << QStringLiteral("Gráfico %1 não está na memória da impressora").arg(name);
            return;
        }
        const int mx = c.code == "XG" ? std::max(1, param(c, p, 1, 1, QStringLiteral("ampliação"), limits::kMagnification)) : 1;
        const int my = c.code == "XG" ? std::max(1, param(c, p, 2, 1, QStringLiteral("ampliação"), limits::kMagnification)) : 1;
        // The scaled size is checked before pictureLayer scales the image.
        checkFieldDots(commandName(c), double(img.width()) * mx, double(img.height()) * my);
        field_.graphic = pictureLayer(img, mx, my);
    }

    // ~DGd:o.x,t,w,data
    void downloadGraphic(const Command& c)
    {
        // Parameters: name, total bytes, bytes per row, data; the data is always read as 'A'.
        const QList<QByteArray> p = splitParams(c.params, 4);
        const QString name = QString::fromLatin1(p.value(0).trimmed());
        QString problem;
        const QImage img = decodeGraphicData(p.value(3), 'A', toLong(p, 1, 0), toLong(p, 2, 0), &problem, commandName(c));
        if (img.isNull()) {
            problemList() << QStringLiteral("~DG %1 não lido: %2").arg(name, problem);
            return;
        }
        // Checked before storing, so a refused download leaves the store unchanged.
        checkStore(c, ZplObjectStore::key(name, QStringLiteral("GRF")), img.sizeInBytes());
        store_.storeGraphic(name, img);
    }

    // ~DYd:f,b,x,t,w,data
    void downloadObject(const Command& c)
    {
        // Parameters: name, format, object kind, total bytes, bytes per row, data.
        const QList<QByteArray> p = splitParams(c.params, 6);
        const char format = letter(p, 1, 'A');
        const char kind = letter(p, 2, 'G');
        const qint64 total = toLong(p, 3, 0);
        const qint64 perRow = toLong(p, 4, 0);
        QString name = QString::fromLatin1(p.value(0).trimmed());
        QString problem;
        if (format == 'C') {
            problemList() << QStringLiteral("~DY %1: dados compactados (AR) não suportados").arg(name);
            return;
        }
        if (kind == 'G') {
            // Graphics are stored under the name with ".GRF" appended.
            const QImage img = decodeGraphicData(p.value(5), format, total, perRow, &problem, commandName(c));
            if (img.isNull()) {
                problemList() << QStringLiteral("~DY %1 não lido: %2").arg(name, problem);
            } else {
                checkStore(c, ZplObjectStore::key(name + QStringLiteral(".GRF"), QStringLiteral("GRF")), img.sizeInBytes());
                store_.storeGraphic(name + QStringLiteral(".GRF"), img);
            }
            return;
        }
        // For PNG and font objects the declared size is bounded by the printer memory, and hex is
        // read as a single row `total` bytes wide.
        bounded(c, QStringLiteral("bytes"), total, limits::kStoreBytes);
        const QByteArray bytes = decodeDataBytes(p.value(5), format, total, static_cast<int>(std::max<qint64>(total, 1)), &problem);
        if (!problem.isEmpty()) {
            problemList() << QStringLiteral("~DY %1 não lido: %2").arg(name, problem);
        } else if (kind == 'P') {
            // The picture's size is read from its header and checked before
            // it is decoded: a small PNG may declare a huge one.
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer, "PNG");
            // QImageReader reads the size from the header without decoding the pixels.
            const QSize declared = reader.size();
            if (declared.isValid()) checkFieldDots(commandName(c), declared.width(), declared.height());
            QImage png;
            if (!declared.isValid() || !reader.read(&png)) {
                problemList() << QStringLiteral("~DY %1: PNG inválido").arg(name);
                return;
            }
            // Dark, opaque pixels print.
            png = png.convertToFormat(QImage::Format_ARGB32);
            QImage mono(png.size(), QImage::Format_Mono);
            mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            for (int y = 0; y < png.height(); ++y)
                for (int x = 0; x < png.width(); ++x) {
                    const QRgb px = png.pixel(x, y);
                    // A pixel prints only when it is mostly opaque (alpha >= 128) and dark (gray <
                    // 128).
                    mono.setPixel(x, y, qAlpha(px) >= 128 && qGray(px) < 128 ? 1 : 0);
                }
            checkStore(c, ZplObjectStore::key(name + QStringLiteral(".PNG"), QStringLiteral("GRF")), mono.sizeInBytes());
            store_.storeGraphic(name + QStringLiteral(".PNG"), mono);
        } else if (kind == 'T') {
            checkStore(c, ZplObjectStore::key(name + QStringLiteral(".TTF"), QStringLiteral("TTF")), bytes.size());
            if (!store_.storeFont(name + QStringLiteral(".TTF"), bytes))
                problemList() << QStringLiteral("~DY %1: fonte TrueType inválida").arg(name);
        } else {
            problemList() << QStringLiteral("~DY %1: tipo de objeto %2 não suportado").arg(name, QString(QLatin1Char(kind)));
        }
    }

    // Counts `dots` drawn against the input's limit.
    void spend(qint64 dots, const QString& what)
    {
        // spent_ runs over the whole input: every page and every field picture, across all labels.
        spent_ += dots;
        if (spent_ > limits::kInputDots)
            throw ZplLimitError(QStringLiteral("%1: mais de %2 pontos desenhados nesta entrada").arg(what).arg(limits::kInputDots));
    }

    // Refuses an object whose bytes would pass the printer memory's limit.
    void checkStore(const Command& c, const QString& key, qint64 bytes)
    {
        // The object's own earlier bytes are taken out first, so replacing one counts only the new
        // size. Example: 10 MB held, 1 MB of it under this key, 2 MB new gives 11 MB.
        const qint64 after = store_.bytes() - store_.bytesOf(key) + bytes;
        if (after > limits::kStoreBytes)
            throw ZplLimitError(QStringLiteral("%1: memória da impressora com %2 bytes (limite %3)")
                                    .arg(commandName(c)).arg(after).arg(limits::kStoreBytes));
    }

    // map takes a point of the upright ink to its place in the turned image: at 90 degrees (x, y)
    // goes to (H - y, x). A 100 x 20 text with its baseline origin at (0, 20) turned 90 has that
    // point at (0, 0). ^FT puts this point at the field origin; ^FO puts the turned box's top left
    // there.
    void place(const Layer& l, int rotation)
    {
        spend(qint64(l.ink.width()) * l.ink.height(), QStringLiteral("^FS"));
        const double W = l.ink.width(), H = l.ink.height();
        auto map = [&](QPointF q) -> QPointF {
            switch (rotation) {
            case 90: return {H - q.y(), q.x()};
            case 180: return {W - q.x(), H - q.y()};
            case 270: return {q.y(), W - q.x()};
            default: return q;
            }
        };
        QPointF anchor;
        if (field_.typeset) {
            anchor = map(l.typesetOrigin);
        } else {
            const QRectF& b = l.box;
            const QPointF corners[] = {map(b.topLeft()), map(b.topRight()), map(b.bottomLeft()), map(b.bottomRight())};
            anchor = corners[0];
            // The smallest x and y of the four turned corners give the top left of the turned box.
            for (const QPointF& k : corners) anchor = QPointF(std::min(anchor.x(), k.x()), std::min(anchor.y(), k.y()));
        }
        Stamp s;
        // Alpha8 keeps one byte a dot while the label's stamps wait for ^XZ.
        s.ink = (rotation ? l.ink.transformed(QTransform().rotate(rotation)) : l.ink).convertToFormat(QImage::Format_Alpha8);
        s.at = QPoint(int(std::lround(field_.origin.x() - anchor.x())), int(std::lround(field_.origin.y() - anchor.y())));
        // ^LR reverses every field, as ^FR does for one.
        s.reverse = field_.reverse || reverseAll_;
        s.white = l.white;
        stamps_.push_back(std::move(s));
    }

    // Without ^PW or ^LL the page is 4 x 6 inches at the dpi: 812 x 1218 dots at 203.
    int pageWidth() const { return printWidth_ > 0 ? printWidth_ : int(std::lround(4.0 * dpi_)); }
    int pageLength() const { return labelLength_ > 0 ? labelLength_ : int(std::lround(6.0 * dpi_)); }

    void endLabel()
    {
        if (fieldHasContent()) finishField();
        // The page size is checked in 64 bits before the page is allocated.
        const qint64 dots = qint64(pageWidth()) * pageLength();
        if (dots > limits::kPageDots)
            throw ZplLimitError(QStringLiteral("^XZ: etiqueta de %1 x %2 pontos (limite %3 pontos por etiqueta)")
                                    .arg(pageWidth()).arg(pageLength()).arg(limits::kPageDots));
        spend(dots, QStringLiteral("^XZ"));
        QImage page(pageWidth(), pageLength(), QImage::Format_Grayscale8);
        page.fill(255);
        // Stamps are painted in field order, so a later field paints over an earlier one.
        for (const Stamp& s : stamps_) stamp(page, s);
        // mirrored(horizontal, vertical): ^POI alone flips both ways (a half turn), ^PMY alone
        // flips left to right, and both together flip only top to bottom.
        if (invert_ || mirror_) page = page.mirrored(invert_ != mirror_, invert_);
        // Dots per inch as dots per meter: 203 / 0.0254 gives 7992.
        const int perMeter = int(std::lround(dpi_ / 0.0254));
        page.setDotsPerMeterX(perMeter);
        page.setDotsPerMeterY(perMeter);
        pages.push_back(ZplLabelImage{page, unknown_, problems_, {}});
        unknown_.clear();
        problems_.clear();
        stamps_.clear();
        inLabel_ = false;
    }

    void stamp(QImage& page, const Stamp& s) const
    {
        // ^LS moves the fields left and ^LT moves them down.
        const int x0 = s.at.x() - labelShift_;
        const int y0 = s.at.y() + labelTop_;
        for (int y = 0; y < s.ink.height(); ++y) {
            const int py = y0 + y;
            if (py < 0 || py >= page.height()) continue;
            const uchar* src = s.ink.constScanLine(y);
            uchar* dst = page.scanLine(py);
            const int from = std::max(0, -x0);
            // Columns are clipped to the page on both sides, rows by the test above.
            const int to = std::min(s.ink.width(), page.width() - x0);
            for (int x = from; x < to; ++x) {
                if (src[x] < 128) continue;
                uchar& d = dst[x0 + x];
                // Dots under half alpha are skipped; reverse inverts the page dot, otherwise it
                // becomes white or black.
                d = s.reverse ? static_cast<uchar>(255 - d) : (s.white ? 255 : 0);
            }
        }
    }

    const int dpi_;
    ZplObjectStore& store_;

    // Format settings: they last from label to label, as in the printer.
    bool utf8_ = false;
    QPoint home_;
    char fieldOrientation_ = 'N';
    Font defaultFont_;
    QHash<QChar, QString> aliases_;
    int byWidth_ = 2;
    double byRatio_ = 3.0;
    int byHeight_ = 10;
    int printWidth_ = 0;
    int labelLength_ = 0;
    int labelShift_ = 0;
    int labelTop_ = 0;
    bool invert_ = false;
    bool mirror_ = false;
    bool reverseAll_ = false;

    bool inLabel_ = false;
    int labels_ = 0;
    // Dots counted by spend() against the input's limit.
    qint64 spent_ = 0;
    Field field_;
    std::vector<Stamp> stamps_;
    QStringList unknown_, problems_, pendingUnknown_, pendingProblems_;
};

}  // namespace

std::vector<ZplLabelImage> renderZplLabels(const QByteArray& bytes, int dpi, ZplObjectStore* store)
{
    // With no store given, downloads live only for this call.
    ZplObjectStore scratch;
    ZplObjectStore& memory = store ? *store : scratch;
    // Refused bytes leave the printer's memory as it was.
    const ZplObjectStore before = memory;
    try {
        if (bytes.size() > limits::kInputBytes)
            throw ZplLimitError(QStringLiteral("entrada de %1 bytes (limite %2 bytes)").arg(bytes.size()).arg(limits::kInputBytes));
        // A dpi outside 1..1200 is taken as 203.
        Interpreter interpreter(dpi > 0 && dpi <= 1200 ? dpi : 203, memory);
        interpreter.run(splitCommands(bytes));
        return std::move(interpreter.pages);
    } catch (const ZplLimitError& e) {
        // On refusal every page drawn so far is dropped, and a single entry carries the refusal
        // message.
        memory = before;
        ZplLabelImage refused;
        refused.refusal = QStringLiteral("Etiqueta recusada: ") + e.message();
        std::vector<ZplLabelImage> out;
        out.push_back(std::move(refused));
        return out;
    }
}

ZplLabelImage renderZpl(const QByteArray& bytes, int dpi, ZplObjectStore* store)
{
    std::vector<ZplLabelImage> pages = renderZplLabels(bytes, dpi, store);
    // Input with no labels and no messages gives an empty ZplLabelImage.
    if (pages.empty()) return {};
    return std::move(pages.front());
}

}  // namespace arven::labels
