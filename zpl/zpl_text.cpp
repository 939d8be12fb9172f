// Text fields: the font-0 face, one-line fields and ^FB blocks. Text is
// drawn without smoothing, as a thermal printer puts whole dots.
#include "zpl_text.h"

#include "zpl/zpl_limits.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <cmath>

namespace arven::labels::zpl {

namespace {

// Where the baseline sits in a character cell: font 0's capitals fill about
// three quarters of the cell height, its descenders most of the rest.
constexpr double kBaseline = 0.78;

// Builds the face for a style. The pixel size is held at 1 or more, so a zero height still gives a
// usable font. Antialiasing, hinting and kerning are all switched off, so each glyph's dots and
// advance come from the face alone.
QFont faceFor(const TextStyle& style)
{
    QFont f(style.family.isEmpty() ? fontZeroFamily() : style.family);
    if (style.family.isEmpty()) {
        // The family also holds the regular face: ask for the bold one. No
        // stretch is asked for: the face is narrow already, and a synthetic
        // one would depend on which faces the machine has.
        f.setWeight(QFont::Bold);
    }
    f.setPixelSize(std::max(1, style.height));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// Sets the horizontal stretch as width over height, with width held at 1 or more. Height 30 and
// width 15 give 0.5; a height of 0 gives 1.0.
double scaleX(const TextStyle& s) { return s.height > 0 ? double(std::max(1, s.width)) / s.height : 1.0; }

struct Line {
    QString text;
    // Already multiplied by the stretch, so this is in dots.
    double width = 0;
    int indent = 0;
};

// The painter is stretched by sx, so each left edge is divided by sx to land on its dot column.
// Baselines are not stretched. All three vectors are indexed together and must be the same length.
void drawLines(QImage& ink, const QFont& font, double sx, const std::vector<Line>& lines, const std::vector<double>& baselines,
               const std::vector<double>& lefts)
{
    QPainter p(&ink);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(Qt::black);
    p.setFont(font);
    p.scale(sx, 1.0);
    for (size_t i = 0; i < lines.size(); ++i) p.drawText(QPointF(lefts[i] / sx, baselines[i]), lines[i].text);
}

}  // namespace

QString fontZeroFamily()
{
    // Runs once per process. The first file that registers and reports a family wins; otherwise
    // the generic family name is used.
    static const QString family = [] {
        const char* const files[] = {"/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf",
                                     "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"};
        for (const char* f : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                return QFontDatabase::applicationFontFamilies(id).front();
        }
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

Layer textLayer(const QString& text, const TextStyle& style)
{
    const QFont font = faceFor(style);
    const QFontMetricsF fm(font);
    const double sx = scaleX(style);
    const double width = fm.horizontalAdvance(text) * sx;
    // For a 30-dot cell, the baseline is at 23.4.
    const double baseline = kBaseline * style.height;
    // Accents may rise above the cell: the ink starts at the font's ascent.
    const double top = std::min(0.0, baseline - fm.ascent());
    const double bottom = std::max<double>(style.height, baseline + fm.descent());
    // Checked before the image is allocated. The extra column absorbs the rounding of the width.
    checkFieldDots(QStringLiteral("^FD"), std::ceil(width) + 1, std::ceil(bottom - top));
    Layer l;
    l.ink = blankInk(int(std::ceil(width)) + 1, int(std::ceil(bottom - top)));
    drawLines(l.ink, font, sx, {Line{text, width, 0}}, {baseline - top}, {0.0});
    l.box = QRectF(0, -top, width, style.height);
    // The baseline in ink coordinates.
    l.typesetOrigin = QPointF(0, baseline - top);
    return l;
}

Layer blockLayer(const QString& text, const TextStyle& style, const TextBlock& block)
{
    const QFont font = faceFor(style);
    const QFontMetricsF fm(font);
    const double sx = scaleX(style);
    auto measure = [&](const QString& s) { return fm.horizontalAdvance(s) * sx; };

    std::vector<Line> lines;
    // Each "\&" or newline starts a new paragraph, and each paragraph starts on a new line.
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\\&"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Line cur;
        // Only the block's very first line is unindented. The first line of each later paragraph
        // takes the hanging indent too.
        cur.indent = lines.empty() ? 0 : block.hangingIndent;
        auto push = [&] {
            lines.push_back(cur);
            cur = Line{};
            cur.indent = block.hangingIndent;
        };
        for (QString w : words) {
            const QString candidate = cur.text.isEmpty() ? w : cur.text + QLatin1Char(' ') + w;
            if (cur.indent + measure(candidate) <= block.width || cur.text.isEmpty()) {
                // A word wider than the block is cut where it no longer fits.
                if (cur.text.isEmpty() && cur.indent + measure(w) > block.width) {
                    while (!w.isEmpty()) {
                        int n = 1;
                        while (n < w.size() && cur.indent + measure(w.left(n + 1)) <= block.width) ++n;
                        cur.text = w.left(n);
                        cur.width = measure(cur.text);
                        w = w.mid(n);
                        if (!w.isEmpty()) push();
                    }
                    continue;
                }
                cur.text = candidate;
                cur.width = measure(candidate);
            } else {
                push();
                cur.text = w;
                cur.width = measure(w);
            }
        }
        // An empty paragraph still adds an empty line.
        lines.push_back(cur);
    }

    const int maxLines = std::max(1, block.maxLines);
    const double pitch = style.height + block.lineSpacing;
    const double baseline = kBaseline * style.height;
    const double top = std::min(0.0, baseline - fm.ascent());
    // The height covers maxLines rows, however many lines the text fills.
    const double height = (maxLines - 1) * pitch + std::max<double>(style.height, baseline + fm.descent());
    std::vector<double> baselines, lefts;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines past maxLines all share the last row.
        const int row = std::min<int>(static_cast<int>(i), maxLines - 1);
        baselines.push_back(row * pitch + baseline - top);
        // room is negative for an overlong line, and the left edge is then held at 0. Any justify
        // other than C or R, including J, is drawn left-aligned.
        const double room = block.width - lines[i].indent - lines[i].width;
        double left = lines[i].indent;
        if (block.justify == 'C') left += room / 2;
        else if (block.justify == 'R') left += room;
        lefts.push_back(std::max(0.0, left));
    }
    checkFieldDots(QStringLiteral("^FB"), std::max(block.width, 1) + 1.0, std::ceil(height - top));
    Layer l;
    l.ink = blankInk(std::max(block.width, 1) + 1, int(std::ceil(height - top)));
    drawLines(l.ink, font, sx, lines, baselines, lefts);
    const int used = std::min<int>(static_cast<int>(lines.size()), maxLines);
    l.box = QRectF(0, -top, block.width, (maxLines - 1) * pitch + style.height);
    // The baseline of the last row that was used.
    l.typesetOrigin = QPointF(0, (used - 1) * pitch + baseline - top);
    return l;
}

}  // namespace arven::labels::zpl
