#pragma once
// The workstation's number format: the decimal and thousands separators an
// operator types and reads (on a Brazilian workstation a comma and a full
// stop). Taken from the system's locale; tests set it to pose as any
// workstation.
#include <QChar>

namespace arven::os {

struct NumberFormat {
    QChar decimalSeparator;
    QChar thousandSeparator;
};

// The format in use.
NumberFormat numberFormat();
// Installs `format` and returns the previous one.
NumberFormat setNumberFormat(const NumberFormat& format);
// Back to the system's locale.
void resetNumberFormat();

}  // namespace arven::os
