#pragma once
// Barcode fields of a ZPL label (^BC, ^BE, ^B2, ^BQ, ^BX), encoded by
// libzint and drawn dot for dot with the module sizes the label asks for.
#include "zpl_layer.h"

#include <QByteArray>
#include <QString>

namespace arven::labels::zpl {

struct BarcodeOptions {
    enum class Type { Code128, Ean13, Interleaved2of5, QrCode, DataMatrix };
    Type type = Type::Code128;
    int moduleWidth = 2;     // ^BY w: narrow bar in dots
    double ratio = 3.0;      // ^BY r: wide to narrow (two-width codes)
    int height = 10;         // bar height in dots
    bool printText = true;   // interpretation line
    bool textAbove = false;
    bool checkDigit = false; // ^B2 e: mod 10 check digit
    int magnification = 2;   // ^BQ: dots per module
    int moduleSize = 0;      // ^BX h: dots per module (0: from the height)
    QString textFamily;      // face of the interpretation line
};

// The barcode of `data` (the ^FD bytes); a null layer and `problem` set
// when the data cannot be encoded; ZplLimitError when the symbol would pass
// one field's limit.
Layer barcodeLayer(const BarcodeOptions& options, const QByteArray& data, QString* problem);

// ^BC field data in its subset-invocation form (">;", ">:", ">9", ">5",
// ">6", ">7", ">>") as plain data: the symbol is encoded optimally anyway,
// which prints the same characters. FNC1 (">8") is dropped.
QByteArray plainCode128Data(const QByteArray& data);

// ^BQ field data "QA,text" or "QM,Bnnnn..." as (error level, text).
std::pair<char, QByteArray> qrFieldData(const QByteArray& data);

}  // namespace arven::labels::zpl
