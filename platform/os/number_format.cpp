/*
 * Keeps an optional installed number format; when none is installed, each call reads the
 * separators from the system locale again.
 */
#include "platform/os/number_format.h"

#include <QLocale>
#include <optional>

namespace arven::os {

namespace {

std::optional<NumberFormat>& installed()
{
    static std::optional<NumberFormat> format;
    return format;
}

}  // namespace

NumberFormat numberFormat()
{
    if (installed()) return *installed();
    const QLocale system = QLocale::system();
    return {system.decimalPoint().front(), system.groupSeparator().front()};
}

NumberFormat setNumberFormat(const NumberFormat& format)
{
    // Returns the effective format, so restoring it fixes the system's separators in place rather
    // than resetting.
    const NumberFormat previous = numberFormat();
    installed() = format;
    return previous;
}

void resetNumberFormat()
{
    installed().reset();
}

}  // namespace arven::os
