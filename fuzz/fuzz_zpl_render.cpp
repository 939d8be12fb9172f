// libFuzzer target: any bytes given to the label renderer are drawn or
// refused with a message; they never crash, and nothing drawn passes the
// limits of zpl/zpl_limits.h. The first byte picks the resolution.
#include "zpl/zpl_limits.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace arven::labels;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Text needs the font database, which needs an application (no display).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends without tearing Qt down.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const int resolutions[] = {203, 300, 600};
    const int dpi = resolutions[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    ZplObjectStore printer;
    const std::vector<ZplLabelImage> pages = renderZplLabels(bytes, dpi, &printer);
    if (pages.size() > static_cast<size_t>(zpl::limits::kLabels)) abort();
    for (const ZplLabelImage& p : pages) {
        if (!p.refusal.isEmpty() && (pages.size() != 1 || !p.image.isNull())) abort();
        if (p.image.width() > zpl::limits::kWidthDots || p.image.height() > zpl::limits::kLengthDots) abort();
    }
    if (printer.bytes() > zpl::limits::kStoreBytes) abort();
    return 0;
}
