#pragma once
// Reads barcodes back from rendered labels with readers that share no code
// with the encoder: zbar for the linear codes and QR, libdmtx for Data
// Matrix (zbar has no Data Matrix decoder).
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <dmtx.h>
#include <zbar.h>

namespace arven::labels_testing {

using namespace zbar;

// Every symbol zbar finds, as (symbology name, data).
inline QList<QPair<QString, QByteArray>> readWithZbar(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, grey.width(), grey.height());
    zbar_image_set_data(image, pixels.constData(), pixels.size(), nullptr);
    zbar_scan_image(scanner, image);
    QList<QPair<QString, QByteArray>> found;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        found.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                      QByteArray(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s))});
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// The text of the first Data Matrix symbol libdmtx finds in `area` of the page.
inline QByteArray readDataMatrix(const QImage& page, const QRect& area)
{
    QImage grey = page.copy(area).convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y) pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    DmtxImage* img = dmtxImageCreate(reinterpret_cast<unsigned char*>(pixels.data()), grey.width(), grey.height(), DmtxPack8bppK);
    DmtxDecode* dec = dmtxDecodeCreate(img, 1);
    QByteArray out;
    DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 5000);
    if (DmtxRegion* reg = dmtxRegionFindNext(dec, &timeout)) {
        if (DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined)) {
            out = QByteArray(reinterpret_cast<const char*>(msg->output), msg->outputIdx);
            dmtxMessageDestroy(&msg);
        }
        dmtxRegionDestroy(&reg);
    }
    dmtxDecodeDestroy(&dec);
    dmtxImageDestroy(&img);
    return out;
}

}  // namespace arven::labels_testing
