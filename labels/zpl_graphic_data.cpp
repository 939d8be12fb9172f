// Decoding the picture data of ZPL graphics into 1-bit images.
#include "labels/zpl_graphic_data.h"

#include <QtEndian>

namespace arven::labels::zpl {

namespace {

// -1 marks a character that is not a hex digit, and callers test for it before using the value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QImage bitsToImage(const QByteArray& bytes, int bytesPerRow, int rows)
{
    // Format_Mono packs eight pixels per byte, most significant bit first, so each data byte is
    // one scanline byte and the width is bytesPerRow*8. Colour index 1 is black, so a set bit
    // prints a dot.
    QImage img(bytesPerRow * 8, rows, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < rows; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < bytesPerRow; ++x) {
            const qsizetype i = static_cast<qsizetype>(y) * bytesPerRow + x;
            // Bytes missing at the end stay white: 10 bytes with bytesPerRow 4 make 3 rows, and
            // the last row's final two bytes are 0.
            line[x] = i < bytes.size() ? static_cast<uchar>(bytes[i]) : 0;
        }
    }
    return img;
}

// ":Z64:<base64>:<crc>" (zlib) or ":B64:<base64>:<crc>" (plain).
QByteArray decodeBase64Form(const QByteArray& data, int totalBytes, QString* problem)
{
    // Data that does not start with :Z64: is decoded as plain base64, which is how the :B64: form
    // arrives here.
    const bool zipped = data.startsWith(":Z64:");
    QByteArray body = data.mid(5);
    // The CRC after the closing colon is cut off and not checked.
    if (const qsizetype colon = body.indexOf(':'); colon >= 0) body.truncate(colon);
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *problem = QStringLiteral("dados base64 inválidos");
        return {};
    }
    if (!zipped) return *decoded;
    // qUncompress wants the expected size in front, big-endian.
    QByteArray framed(4, '\0');
    // totalBytes is written as the expected size, clamped to at least 1.
    qToBigEndian<quint32>(static_cast<quint32>(std::max(totalBytes, 1)), framed.data());
    // qUncompress signals failure with an empty result, so an empty output is reported as invalid.
    QByteArray out = qUncompress(framed + *decoded);
    if (out.isEmpty()) *problem = QStringLiteral("dados Z64 inválidos");
    return out;
}

}  // namespace

QByteArray expandCompressedHex(const QByteArray& data, int bytesPerRow)
{
    // Each row is 2*bytesPerRow hex digits. previous starts as a row of zeros, so a ':' on the
    // first row repeats a blank row.
    const int rowDigits = 2 * bytesPerRow;
    QByteArray out;
    QByteArray row, previous(rowDigits, '0');
    int count = 0;
    auto endRow = [&](char fill) {
        if (row.size() < rowDigits) row.append(QByteArray(rowDigits - row.size(), fill));
        out += row;
        previous = row;
        row.clear();
    };
    for (char c : data) {
        if (c >= 'G' && c <= 'Y') {
            // G..Y count 1..19 and g..z count 20..400 in steps of 20, and they add up. For
            // example, "hG" gives 2*20+1=41 repeats of the next digit.
            count += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'g' + 1) * 20;
        } else if (hexValue(c) >= 0) {
            const int times = count > 0 ? count : 1;
            count = 0;
            for (int k = 0; k < times; ++k) {
                row.append(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
                // A repeat that runs past the row's end closes the row and carries on into the
                // next one.
                if (row.size() == rowDigits) endRow('0');
            }
        } else if (c == ',') {
            // ',' pads the rest of the row with '0' and '!' pads it with 'F'. ':' repeats the
            // previous row, or completes a started row with the previous row's remaining digits.
            endRow('0');
        } else if (c == '!') {
            endRow('F');
        } else if (c == ':') {
            if (row.isEmpty()) {
                out += previous;
            } else {
                row.append(previous.mid(row.size()));
                endRow('0');
            }
        }
        // Anything else (blanks) is skipped, as printers do.
    }
    // A trailing partial row is padded with zeros.
    if (!row.isEmpty()) endRow('0');
    return out;
}

QByteArray decodeDataBytes(const QByteArray& data, char format, int totalBytes, int bytesPerRow, QString* problem)
{
    const QByteArray trimmed = data.trimmed();
    // Binary data is used as given, cut to totalBytes when that is positive.
    if (format == 'B') return data.left(totalBytes > 0 ? totalBytes : data.size());
    if (format == 'A' && (trimmed.startsWith(":Z64:") || trimmed.startsWith(":B64:")))
        return decodeBase64Form(trimmed, totalBytes, problem);
    if (format == 'A') {
        const QByteArray hex = expandCompressedHex(trimmed, std::max(1, bytesPerRow));
        QByteArray bytes;
        bytes.reserve(hex.size() / 2);
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
            bytes.append(static_cast<char>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])));
        if (totalBytes > 0 && bytes.size() > totalBytes) bytes.truncate(totalBytes);
        return bytes;
    }
    *problem = QStringLiteral("formato de dados %1 não suportado").arg(QLatin1Char(format));
    return {};
}

QImage decodeGraphicData(const QByteArray& data, char format, int totalBytes, int bytesPerRow, QString* problem)
{
    QString dummy;
    if (!problem) problem = &dummy;
    if (bytesPerRow <= 0 || totalBytes <= 0) {
        *problem = QStringLiteral("tamanho do gráfico inválido");
        return {};
    }
    const QByteArray bytes = decodeDataBytes(data, format, totalBytes, bytesPerRow, problem);
    if (!problem->isEmpty()) return {};
    // Rows round up: 10 bytes at 4 per row give 3 rows.
    return bitsToImage(bytes, bytesPerRow, (totalBytes + bytesPerRow - 1) / bytesPerRow);
}

}  // namespace arven::labels::zpl
