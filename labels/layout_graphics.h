#pragma once
// The printer graphics a label layout needs (its GRF packages), put into a
// preview printer's memory as the GRF upload would put them into a real
// printer's, so that the layout's ^XG fields find them.
#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace arven::data {
class Connection;
}

namespace arven::labels {

class ZplObjectStore;

// Renders every file of the packages linked to `idLayout` into `store`;
// returns the names of the files read. Without a connection, the
// connection module's.
QStringList loadLayoutGraphics(data::Connection& c, ZplObjectStore& store, double idLayout);
QStringList loadLayoutGraphics(ZplObjectStore& store, double idLayout);

// The picture a printer file (a ~DG or ~DY download) leaves in a printer's
// memory; null when the file downloads no graphic.
QImage graphicFilePicture(const QByteArray& file);

}  // namespace arven::labels
