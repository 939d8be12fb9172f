// Barcodes with libzint: the library encodes, this file lays the modules
// out in dots (narrow and wide bars of ^BY, module sizes of ^BQ and ^BX)
// and adds the interpretation line.
#include "zpl_barcodes.h"

#include "zpl_text.h"
#include "zpl/zpl_limits.h"

#include <QPainter>
#include <functional>
#include <memory>
#include <zint.h>

namespace arven::labels::zpl {

namespace {

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

bool moduleSet(const zint_symbol* s, int row, int col)
{
    return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

Symbol encode(int symbology, const QByteArray& data, QString* problem, const std::function<void(zint_symbol*)>& setup = {})
{
    Symbol s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    if (setup) setup(s.get());
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (rc >= ZINT_ERROR) {
        *problem = QString::fromLatin1(s->errtxt);
        return Symbol(nullptr, &ZBarcode_Delete);
    }
    return s;
}

// Bars of row 0, each run of modules in dots: the narrow width for one
// module, the ratio for the wide elements of two-width codes.
std::vector<std::pair<bool, int>> barRuns(const zint_symbol* s, const BarcodeOptions& options, bool twoWidths)
{
    std::vector<std::pair<bool, int>> runs;
    int col = 0;
    while (col < s->width) {
        const bool ink = moduleSet(s, 0, col);
        int n = 1;
        while (col + n < s->width && moduleSet(s, 0, col + n) == ink) ++n;
        int dots = n * options.moduleWidth;
        if (twoWidths && n > 1) dots = int(std::lround(options.ratio * options.moduleWidth));
        runs.emplace_back(ink, dots);
        col += n;
    }
    return runs;
}

QString commandOf(BarcodeOptions::Type t)
{
    switch (t) {
    case BarcodeOptions::Type::Code128: return QStringLiteral("^BC");
    case BarcodeOptions::Type::Ean13: return QStringLiteral("^BE");
    case BarcodeOptions::Type::Interleaved2of5: return QStringLiteral("^B2");
    case BarcodeOptions::Type::QrCode: return QStringLiteral("^BQ");
    case BarcodeOptions::Type::DataMatrix: return QStringLiteral("^BX");
    }
    return {};
}

Layer linearLayer(const zint_symbol* s, const BarcodeOptions& options, bool twoWidths)
{
    const auto runs = barRuns(s, options, twoWidths);
    qint64 bars = 0;
    for (const auto& r : runs) bars += r.second;
    checkFieldDots(commandOf(options.type), double(bars), double(options.height) + 2.0 * (9 * options.moduleWidth + 2));
    const int width = static_cast<int>(bars);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text)).trimmed();
    const bool withText = options.printText && !text.isEmpty();
    // The interpretation line grows with the module width, as the printers' does.
    TextStyle ts{options.textFamily, std::max(10, 9 * options.moduleWidth + 2), std::max(8, 8 * options.moduleWidth)};
    const int gap = withText ? std::max(2, options.moduleWidth) : 0;
    const int textHeight = withText ? ts.height : 0;
    const int barsTop = options.textAbove ? textHeight + gap : 0;
    Layer l;
    l.ink = blankInk(width, options.height + gap + textHeight);
    {
        QPainter p(&l.ink);
        int x = 0;
        for (const auto& r : runs) {
            if (r.first) p.fillRect(x, barsTop, r.second, options.height, Qt::black);
            x += r.second;
        }
        if (withText) {
            const Layer t = textLayer(text, ts);
            const int textTop = options.textAbove ? 0 : options.height + gap;
            const double left = std::max(0.0, (width - t.box.width()) / 2);
            p.drawImage(QPointF(left, textTop - t.box.top()), t.ink);
        }
    }
    l.box = QRectF(0, 0, l.ink.width(), l.ink.height());
    l.typesetOrigin = QPointF(0, barsTop + options.height);
    return l;
}

// EAN-13 as retail symbols print: the guard bars run down into the digits,
// the first digit stands left of the bars, six digits under each half.
Layer ean13Layer(const zint_symbol* s, const BarcodeOptions& options)
{
    const QString digits = QString::fromUtf8(reinterpret_cast<const char*>(s->text)).remove(QLatin1Char(' '));
    const int mw = options.moduleWidth;
    if (!options.printText || options.textAbove || digits.size() != 13 || s->width != 95)
        return linearLayer(s, options, false);
    TextStyle ts{options.textFamily, std::max(10, 9 * mw + 2), std::max(8, 8 * mw)};
    const int left = 7 * mw;  // room for the first digit
    const int gap = std::max(2, mw);
    const int guardExtra = (gap + ts.height) / 2;
    checkFieldDots(commandOf(options.type), left + 95.0 * mw, double(options.height) + gap + ts.height);
    Layer l;
    l.ink = blankInk(left + 95 * mw, options.height + gap + ts.height);
    {
        QPainter p(&l.ink);
        auto isGuard = [](int m) { return m < 3 || (m >= 45 && m < 50) || m >= 92; };
        for (int m = 0; m < 95; ++m)
            if (moduleSet(s, 0, m))
                p.fillRect(left + m * mw, 0, mw, options.height + (isGuard(m) ? guardExtra : 0), Qt::black);
        auto digitAt = [&](int i, double centre) {
            const Layer t = textLayer(digits.mid(i, 1), ts);
            p.drawImage(QPointF(centre - t.box.width() / 2, options.height + gap - t.box.top()), t.ink);
        };
        digitAt(0, left / 2.0);
        for (int i = 0; i < 6; ++i) digitAt(1 + i, left + (3 + 7 * i + 3.5) * mw);
        for (int i = 0; i < 6; ++i) digitAt(7 + i, left + (50 + 7 * i + 3.5) * mw);
    }
    // ^FO places the bars; the first digit hangs to their left.
    l.box = QRectF(left, 0, 95 * mw, l.ink.height());
    l.typesetOrigin = QPointF(left, options.height);
    return l;
}

Layer matrixLayer(const zint_symbol* s, int dots, const QString& command)
{
    dots = std::max(1, dots);
    checkFieldDots(command, double(s->width) * dots, double(s->rows) * dots);
    Layer l;
    l.ink = blankInk(s->width * dots, s->rows * dots);
    QPainter p(&l.ink);
    for (int r = 0; r < s->rows; ++r)
        for (int c = 0; c < s->width; ++c)
            if (moduleSet(s, r, c)) p.fillRect(c * dots, r * dots, dots, dots, Qt::black);
    l.box = QRectF(0, 0, l.ink.width(), l.ink.height());
    l.typesetOrigin = QPointF(0, l.ink.height());
    return l;
}

}  // namespace

QByteArray plainCode128Data(const QByteArray& data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '>' && i + 1 < data.size()) {
            const char c = data[i + 1];
            if (c == '>') { out.append('>'); ++i; continue; }
            // Start and shift codes; FNC1 (">8") is dropped, the renderer says so.
            if (c == ';' || c == ':' || c == '9' || c == '5' || c == '6' || c == '7' || c == '8') { ++i; continue; }
        }
        out.append(data[i]);
    }
    return out;
}

std::pair<char, QByteArray> qrFieldData(const QByteArray& data)
{
    const qsizetype comma = data.indexOf(',');
    if (comma < 0 || comma > 2) return {'Q', data};
    const QByteArray head = data.left(comma).toUpper();
    char level = head.isEmpty() ? 'Q' : head[0];
    if (level != 'H' && level != 'Q' && level != 'M' && level != 'L') level = 'Q';
    QByteArray text = data.mid(comma + 1);
    if (head.size() == 2 && head[1] == 'M' && !text.isEmpty()) {
        // Manual input: a mode letter, and for bytes ("B") a four-digit count.
        const char mode = static_cast<char>(QChar::toUpper(text[0]));
        text = text.mid(1);
        if (mode == 'B' && text.size() >= 4) text = text.mid(4);
    }
    return {level, text};
}

Layer barcodeLayer(const BarcodeOptions& options, const QByteArray& data, QString* problem)
{
    QString dummy;
    if (!problem) problem = &dummy;
    switch (options.type) {
    case BarcodeOptions::Type::Code128: {
        const Symbol s = encode(BARCODE_CODE128, plainCode128Data(data), problem);
        return s ? linearLayer(s.get(), options, false) : Layer{};
    }
    case BarcodeOptions::Type::Ean13: {
        // Twelve digits and the printer adds the check digit; fewer are padded with zeros in front.
        QByteArray digits = data.left(12);
        if (digits.size() < 12) digits = QByteArray(12 - digits.size(), '0') + digits;
        const Symbol s = encode(BARCODE_EANX, digits, problem);
        return s ? ean13Layer(s.get(), options) : Layer{};
    }
    case BarcodeOptions::Type::Interleaved2of5: {
        const Symbol s = encode(BARCODE_C25INTER, data, problem, [&](zint_symbol* z) { z->option_2 = options.checkDigit ? 1 : 0; });
        return s ? linearLayer(s.get(), options, true) : Layer{};
    }
    case BarcodeOptions::Type::QrCode: {
        const auto [level, text] = qrFieldData(data);
        const int ecc = level == 'L' ? 1 : level == 'M' ? 2 : level == 'Q' ? 3 : 4;
        const Symbol s = encode(BARCODE_QRCODE, text, problem, [ecc](zint_symbol* z) { z->option_1 = ecc; });
        return s ? matrixLayer(s.get(), options.magnification, QStringLiteral("^BQ")) : Layer{};
    }
    case BarcodeOptions::Type::DataMatrix: {
        // Printers choose square symbols unless columns and rows are given.
        const Symbol s = encode(BARCODE_DATAMATRIX, data, problem, [](zint_symbol* z) { z->option_3 = DM_SQUARE; });
        if (!s) return {};
        // No module size: the symbol takes about the bar height of ^BY.
        const int dots = options.moduleSize > 0 ? options.moduleSize : std::max(1, options.height / std::max(1, s->rows));
        return matrixLayer(s.get(), dots, QStringLiteral("^BX"));
    }
    }
    return {};
}

}  // namespace arven::labels::zpl
