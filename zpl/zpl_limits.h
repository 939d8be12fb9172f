#pragma once
// The limits of what the renderer and the graphics decoders accept, in one
// place. Label bytes come from files, from layouts and graphics stored in
// the database and from whoever can write there, so every size and count
// they hold is checked against these before anything is allocated; bytes
// past a limit are refused whole (ZplLimitError) and draw nothing.
//
// The sizes are those of the largest label a real printer takes, bounded
// further by what one preview may hold in memory: all of them together keep
// one render under about 230 MB, whatever the bytes ask for.
#include <QString>
#include <QtGlobal>
#include <stdexcept>

namespace arven::labels::zpl {

namespace limits {

// One input (all the bytes of one send): a label with its graphics, or a
// package of graphics and fonts. A full-page graphic at 600 dpi is about
// 2 MB of hexadecimal digits.
inline constexpr qsizetype kInputBytes = 8 * 1024 * 1024;
// Commands in one input: a label has about a hundred.
inline constexpr qsizetype kCommands = 200'000;
// Labels (^XA ... ^XZ) in one input, and the quantity one ^PQ may ask for.
inline constexpr int kLabels = 500;
inline constexpr qint64 kPrintQuantity = 10'000;

// Print width and label length, in dots. The widest heads print 4.1 in at
// 600 dpi or 8.5 in at 300 dpi (about 2 500 dots); 32 000 dots is the
// longest label the language can state (about 4 m at 203 dpi, 1.35 m at
// 600 dpi). Positions (^FO, ^FT, ^LH, ^LS, ^LT) and single sizes (boxes,
// fonts, bar heights) are bounded by the same 32 000.
inline constexpr int kWidthDots = 2560;
inline constexpr int kLengthDots = 32'000;
inline constexpr int kCoordinateDots = 32'000;
// One page's dots (one byte each): a 4 x 6 in label at 600 dpi is 8.6 M,
// a 4 in label 32 000 dots long at 203 dpi 26 M.
inline constexpr qint64 kPageDots = 28LL * 1024 * 1024;
// One field's picture before it is placed (four bytes a dot, twice while
// it is turned): a box, a graphic, a text, a barcode. A whole 4 x 6 in
// label at 600 dpi fits.
inline constexpr qint64 kFieldDots = 10LL * 1024 * 1024;
// All the pages and field pictures of one input together: bounds the
// memory of the pages kept and the time spent drawing (five 4 x 6 in
// labels at 600 dpi, forty at 203 dpi).
inline constexpr qint64 kInputDots = 48LL * 1024 * 1024;

// One graphic's bytes (^GF, ~DG, ~DY): a full field of bits. A Z64 payload
// is inflated no further than this.
inline constexpr qint64 kGraphicBytes = kFieldDots / 8;
// All the graphics and fonts one printer's memory holds.
inline constexpr qint64 kStoreBytes = 16LL * 1024 * 1024;
// Field data of one field (^FD, ^FV), as printers take it.
inline constexpr qsizetype kFieldDataBytes = 3072;
// ^FB: lines of a block and the extra space between them.
inline constexpr int kBlockLines = 9999;
inline constexpr int kLineSpacingDots = 9999;
// ^BY: the narrow bar of a barcode; ^XG and ^BQ magnification.
inline constexpr int kModuleDots = 10;
inline constexpr int kMagnification = 10;

}  // namespace limits

// Bytes past one of the limits above; the message names the command and
// the limit ("^GF: 4000000 bytes por linha (limite 4000)").
class ZplLimitError : public std::runtime_error {
public:
    explicit ZplLimitError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace arven::labels::zpl

namespace arven::labels::zpl {

// Refuses a field picture of `width` x `height` dots past one field's limit
// before it is allocated (sizes in 64 bits or doubles, never wrapped).
inline void checkFieldDots(const QString& command, double width, double height)
{
    if (!(width <= limits::kCoordinateDots * 8.0 && height <= limits::kCoordinateDots * 8.0 &&
          width * height <= double(limits::kFieldDots)))
        throw ZplLimitError(QStringLiteral("%1: campo de %2 x %3 pontos (limite %4 pontos por campo)")
                                .arg(command)
                                .arg(width, 0, 'f', 0)
                                .arg(height, 0, 'f', 0)
                                .arg(limits::kFieldDots));
}

}  // namespace arven::labels::zpl
