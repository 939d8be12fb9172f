// libFuzzer target for the graphics decoders alone. The input is a graphic
// field's parameters as written after ^GF ("A,total,bytes per row,data"):
// it decodes to a picture within the limits, gives a problem, or is
// refused with ZplLimitError; it never crashes nor allocates past the limits.
#include "zpl/zpl_commands.h"
#include "zpl/zpl_graphic_data.h"
#include "zpl/zpl_limits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace arven::labels::zpl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> p = splitParams(input, 4);
    const char format = p.value(0).trimmed().isEmpty() ? 'A' : p.value(0).trimmed().at(0);
    bool ok = false;
    const qint64 total = p.value(1).trimmed().toLongLong(&ok);
    const qint64 perRow = p.value(2).trimmed().toLongLong(&ok);
    const QByteArray payload = p.value(3);
    try {
        QString problem;
        const QImage img = decodeGraphicData(payload, format, total, perRow, &problem);
        if (!img.isNull() && qint64(img.width()) * img.height() > limits::kFieldDots) abort();
    } catch (const ZplLimitError&) {
        // a refusal is a correct answer
    }
    // The run expansion by itself: never past the digits asked for.
    const qsizetype maxDigits = 2 * std::clamp<qint64>(total, 1, limits::kGraphicBytes);
    const int rowBytes = static_cast<int>(std::clamp<qint64>(perRow, 1, limits::kCoordinateDots / 8));
    if (expandCompressedHex(payload, rowBytes, maxDigits).size() > maxDigits) abort();
    QString problem;
    if (decodeDataBytes(payload, format, total, rowBytes, &problem).size() > limits::kStoreBytes) abort();
    return 0;
}
