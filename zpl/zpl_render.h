#pragma once
// The label preview: the bytes that would go to a ZPL printer turned into
// the picture the printer would print, at its resolution, with the
// commands the preview does not know listed beside it.
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <vector>

namespace arven::labels {

class ZplObjectStore;

struct ZplLabelImage {
    QImage image;                 // 8-bit grey, one pixel a printer dot; null when the bytes hold no label
    QStringList unknownCommands;  // as written ("^FN1"), in order
    QStringList problems;         // what could not be drawn (a graphic not in memory, bad barcode data)
    QString refusal;              // set when the bytes pass a limit (zpl_limits.h): no picture, nothing else
};

// Every label (^XA ... ^XZ) of `bytes`, at `dpi` (203, 300 or 600). Graphics
// and fonts the bytes download (~DG, ~DY) go to `store`, and ^XG, ^IM and
// ^A@ find them there, as in the printer's memory; without a store they
// last for this call only. Commands outside a label that the preview does
// not know are listed with the next label (or the last one). Bytes that pass
// one of the limits of zpl_limits.h give one image-less result whose
// `refusal` names the command and the limit; they leave `store` as it was.
std::vector<ZplLabelImage> renderZplLabels(const QByteArray& bytes, int dpi, ZplObjectStore* store = nullptr);

// The first label of `bytes`; an image-less result (with the lists) when
// there is none.
ZplLabelImage renderZpl(const QByteArray& bytes, int dpi, ZplObjectStore* store = nullptr);

}  // namespace arven::labels
