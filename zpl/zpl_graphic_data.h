#pragma once
// The picture data of ZPL graphics (^GF, ~DG, ~DY): rows of bits, one set
// bit a black dot, written as hexadecimal digits with the printers' run
// compression, as base64 of zlib data (":Z64:", ":B64:"), or as raw bytes.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace arven::labels::zpl {

// Decodes `data` of `totalBytes` bytes, `bytesPerRow` to a row, into a
// 1-bit image (index 1 is ink). `format` is 'A' (hexadecimal or Z64/B64)
// or 'B' (raw bytes). A null image with `problem` set when it cannot be
// read; ZplLimitError naming `command` when a size is past the limits.
QImage decodeGraphicData(const QByteArray& data, char format, qint64 totalBytes, qint64 bytesPerRow, QString* problem,
                         const QString& command = QStringLiteral("^GF"));

// The bytes of a download's data: hexadecimal (with run compression, rows
// of `bytesPerRow`), Z64/B64 ('A'), or raw ('B'); empty with `problem` set
// when they cannot be read. Never more than `totalBytes` (when positive)
// nor than the printer's memory holds: a Z64 payload stops inflating there.
QByteArray decodeDataBytes(const QByteArray& data, char format, qint64 totalBytes, int bytesPerRow, QString* problem);

// Expands the hexadecimal run compression into plain rows of 2 * bytesPerRow
// digits: G..Y repeat the next digit 1..19 times, g..z 20..400 times, ','
// ends a row with zeros, '!' with ones, ':' repeats the row before. Stops
// at `maxDigits` (default: one graphic's limit); the rest is ignored, as a
// printer ignores data past a graphic's declared size.
QByteArray expandCompressedHex(const QByteArray& data, int bytesPerRow, qsizetype maxDigits = 0);

}  // namespace arven::labels::zpl
