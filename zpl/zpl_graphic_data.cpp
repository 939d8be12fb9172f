// Decoding the picture data of ZPL graphics into 1-bit images. Every size
// is checked against the limits before anything is allocated, and no
// decoder writes more than the graphic's declared bytes.
#include "zpl/zpl_graphic_data.h"

#include "zpl/zpl_limits.h"

#include <zlib.h>

namespace arven::labels::zpl {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Copies the bytes row by row into a Format_Mono image that is bytesPerRow * 8 dots wide. Index 0
// is white and index 1 is black, so each set bit prints. Bytes missing past the end of `bytes`
// read as 0 and stay white: with 3 bytes, bytesPerRow 2 and rows 2, the last byte of row 1 is
// blank.
QImage bitsToImage(const QByteArray& bytes, int bytesPerRow, int rows)
{
    QImage img(bytesPerRow * 8, rows, QImage::Format_Mono);
    // A null image, one QImage could not allocate, goes back as it is; callers take a null image
    // as nothing drawn.
    if (img.isNull()) return img;
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < rows; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < bytesPerRow; ++x) {
            // The index is computed in qsizetype, so y * bytesPerRow cannot wrap an int on tall
            // graphics.
            const qsizetype i = static_cast<qsizetype>(y) * bytesPerRow + x;
            line[x] = i < bytes.size() ? static_cast<uchar>(bytes[i]) : 0;
        }
    }
    return img;
}

// zlib data inflated into at most `maxBytes`: what lies past the declared
// size is never produced, so a small payload cannot ask for more memory.
// Empty when the data is not zlib or ends before its stream does.
QByteArray inflateAtMost(const QByteArray& zipped, qint64 maxBytes)
{
    // The whole output buffer is allocated up front at maxBytes, with at least 1 so zlib always
    // has a valid place to write. inflate is never given more room than this, so nothing past the
    // declared size is produced.
    QByteArray out(static_cast<qsizetype>(std::max<qint64>(maxBytes, 1)), Qt::Uninitialized);
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return {};
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zipped.constData()));
    s.avail_in = static_cast<uInt>(zipped.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    // One call with Z_FINISH: all the input and all the output room are handed over at once.
    const int rc = inflate(&s, Z_FINISH);
    const bool full = s.avail_out == 0;
    const qsizetype produced = static_cast<qsizetype>(s.total_out);
    inflateEnd(&s);
    // Two outcomes are accepted: the stream ended, or the buffer filled up, which means the
    // payload holds more than was declared and the rest is dropped. Anything else gives empty,
    // including data that ends while room is still free.
    if (rc != Z_STREAM_END && !(full && (rc == Z_OK || rc == Z_BUF_ERROR))) return {};
    // total_out is what zlib actually wrote; the unwritten tail of the uninitialized buffer is cut
    // off.
    out.truncate(produced);
    return out;
}

// ":Z64:<base64>:<crc>" (zlib) or ":B64:<base64>:<crc>" (plain); at most
// `maxBytes` of it. The CRC is not checked: the bytes are bounded anyway.
QByteArray decodeBase64Form(const QByteArray& data, qint64 maxBytes, QString* problem)
{
    // Both prefixes are five characters long, so mid(5) starts at the base64 text in either case.
    const bool zipped = data.startsWith(":Z64:");
    QByteArray body = data.mid(5);
    // The base64 text ends at the next colon, where the CRC begins.
    if (const qsizetype colon = body.indexOf(':'); colon >= 0) body.truncate(colon);
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *problem = QStringLiteral("dados base64 inválidos");
        return {};
    }
    // B64 holds plain bytes: they are cut to maxBytes and not inflated.
    if (!zipped) return decoded.decoded.left(static_cast<qsizetype>(maxBytes));
    QByteArray out = inflateAtMost(*decoded, maxBytes);
    // An empty inflate result is reported as invalid, so a zlib stream that holds no bytes fails
    // here too.
    if (out.isEmpty()) *problem = QStringLiteral("dados Z64 inválidos");
    return out;
}

}  // namespace

QByteArray expandCompressedHex(const QByteArray& data, int bytesPerRow, qsizetype maxDigits)
{
    if (maxDigits <= 0) maxDigits = 2 * limits::kGraphicBytes;
    // A row is never wider than maxDigits, so a huge bytesPerRow cannot make endRow pad past the
    // limit.
    const qsizetype rowDigits = std::min<qsizetype>(2 * static_cast<qsizetype>(std::max(1, bytesPerRow)), maxDigits);
    QByteArray out;
    // previous starts as a row of zeros, so a ':' before any row repeats a white row.
    QByteArray row, previous(rowDigits, '0');
    qsizetype count = 0;
    auto full = [&] { return out.size() + row.size() >= maxDigits; };
    auto endRow = [&](char fill) {
        if (row.size() < rowDigits) row.append(QByteArray(rowDigits - row.size(), fill));
        out += row;
        previous = row;
        row.clear();
    };
    for (char c : data) {
        if (full()) break;
        if (c >= 'G' && c <= 'Y') {
            // Run letters add up: "GH" is 1 + 2 = 3 repeats. The sum is clamped at maxDigits, so a
            // long string of letters cannot overflow the count.
            count = std::min(count + (c - 'G' + 1), maxDigits);
        } else if (c >= 'g' && c <= 'z') {
            // The lower-case letters count in twenties: 'g' is 20 and 'z' is 400. Mixed with the
            // upper-case ones, "hK" is 40 + 4 = 44 repeats.
            count = std::min<qsizetype>(count + (c - 'g' + 1) * 20, maxDigits);
        } else if (hexValue(c) >= 0) {
            // A digit with no count before it is written once.
            const qsizetype times = count > 0 ? count : 1;
            count = 0;
            // Lower-case digits are stored in upper case.
            const char digit = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
            for (qsizetype k = 0; k < times && !full(); ++k) {
                row.append(digit);
                if (row.size() == rowDigits) endRow('0');
            }
        } else if (c == ',') {
            endRow('0');
        } else if (c == '!') {
            endRow('F');
        } else if (c == ':') {
            // At the start of a row, ':' copies the whole previous row. In the middle of a row it
            // fills the rest from the previous row's remaining digits.
            if (row.isEmpty()) {
                out += previous;
            } else {
                row.append(previous.mid(row.size()));
                endRow('0');
            }
        }
        // Anything else (blanks) is skipped, as printers do.
    }
    // A partial row at the end is padded with zeros.
    if (!row.isEmpty() && !full()) endRow('0');
    // endRow can pad a row past maxDigits; this cut keeps the result inside the limit.
    out.truncate(std::min(out.size(), maxDigits));
    return out;
}

QByteArray decodeDataBytes(const QByteArray& data, char format, qint64 totalBytes, int bytesPerRow, QString* problem)
{
    // Never more than the declared size, nor than one graphic may hold.
    const qint64 maxBytes = totalBytes > 0 ? std::min(totalBytes, limits::kStoreBytes) : limits::kGraphicBytes;
    const QByteArray trimmed = data.trimmed();
    // 'B' returns the raw bytes: cut to maxBytes when a size is declared, whole otherwise.
    if (format == 'B') return data.left(static_cast<qsizetype>(totalBytes > 0 ? maxBytes : data.size()));
    if (format == 'A' && (trimmed.startsWith(":Z64:") || trimmed.startsWith(":B64:")))
        return decodeBase64Form(trimmed, maxBytes, problem);
    if (format == 'A') {
        // The expansion is bounded at two digits for each byte of maxBytes.
        const QByteArray hex = expandCompressedHex(trimmed, std::max(1, bytesPerRow), static_cast<qsizetype>(2 * maxBytes));
        QByteArray bytes;
        bytes.reserve(hex.size() / 2);
        // Digit pairs become bytes, and an odd digit at the end is dropped. The expansion writes
        // only hex digits and '0'/'F' padding, so hexValue is never -1 here.
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
            bytes.append(static_cast<char>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])));
        return bytes;
    }
    *problem = QStringLiteral("formato de dados %1 não suportado").arg(QLatin1Char(format));
    return {};
}

// The sizes are checked in order (positive, total bytes, row width, row count, area) before
// anything is decoded or allocated. Only then are the bytes decoded and laid into rows.
QImage decodeGraphicData(const QByteArray& data, char format, qint64 totalBytes, qint64 bytesPerRow, QString* problem,
                         const QString& command)
{
    // With no `problem` given, messages go into a local string, so the writes and the isEmpty
    // check below need no null test.
    QString dummy;
    if (!problem) problem = &dummy;
    if (bytesPerRow <= 0 || totalBytes <= 0) {
        *problem = QStringLiteral("tamanho do gráfico inválido");
        return {};
    }
    if (totalBytes > limits::kGraphicBytes)
        throw ZplLimitError(QStringLiteral("%1: gráfico de %2 bytes (limite %3 bytes)").arg(command).arg(totalBytes).arg(limits::kGraphicBytes));
    if (bytesPerRow > limits::kCoordinateDots / 8)
        throw ZplLimitError(QStringLiteral("%1: %2 bytes por linha (limite %3)").arg(command).arg(bytesPerRow).arg(limits::kCoordinateDots / 8));
    // The row count rounds up: 1000 bytes at 30 a row give 34 rows, the last one only partly
    // filled, in an image 240 dots wide.
    const qint64 rows = (totalBytes + bytesPerRow - 1) / bytesPerRow;
    if (rows > limits::kCoordinateDots)
        throw ZplLimitError(QStringLiteral("%1: %2 linhas (limite %3)").arg(command).arg(rows).arg(limits::kCoordinateDots));
    if (rows * bytesPerRow * 8 > limits::kFieldDots)
        throw ZplLimitError(QStringLiteral("%1: %2 x %3 pontos (limite %4 pontos por campo)")
                                .arg(command).arg(bytesPerRow * 8).arg(rows).arg(limits::kFieldDots));
    const QByteArray bytes = decodeDataBytes(data, format, totalBytes, static_cast<int>(bytesPerRow), problem);
    // Any problem reported while decoding gives a null image, even when some bytes came back.
    if (!problem->isEmpty()) return {};
    return bitsToImage(bytes, static_cast<int>(bytesPerRow), static_cast<int>(rows));
}

}  // namespace arven::labels::zpl
