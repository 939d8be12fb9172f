#pragma once
// One drawn field of a ZPL label before it is placed: its ink upright, the
// box that ^FO puts at the field origin, and the point that ^FT puts
// there (a text's baseline, a barcode's bottom left). Private to the renderer.
#include <QImage>
#include <QPointF>
#include <QRectF>

namespace arven::labels::zpl {

struct Layer {
    QImage ink;             // ARGB32 premultiplied; ink where alpha >= 128
    QRectF box;             // in ink coordinates
    QPointF typesetOrigin;  // in ink coordinates
    bool white = false;     // drawn in white (^GB...,W)

    bool isNull() const { return ink.isNull(); }
};

// A transparent ink image of at least 1 x 1 dots.
inline QImage blankInk(int width, int height)
{
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// An ink layer from a 1-bit picture (index 1 is ink), each dot scaled.
inline Layer pictureLayer(const QImage& mono, int scaleX = 1, int scaleY = 1)
{
    QImage m = mono.convertToFormat(QImage::Format_Mono);
    m.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)});
    QImage ink = m.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaleX > 1 || scaleY > 1) ink = ink.scaled(ink.width() * scaleX, ink.height() * scaleY);
    Layer l;
    l.box = QRectF(0, 0, ink.width(), ink.height());
    l.typesetOrigin = QPointF(0, ink.height());
    l.ink = std::move(ink);
    return l;
}

}  // namespace arven::labels::zpl
