#pragma once
// A plain-text picture of a window for tests and for the host's inspection
// mode: each named component with its class, caption or text, and whether
// it is visible and enabled; a grid view adds its visible column captions
// and its rows' shown texts in view order.
#include <QString>

class QWidget;

namespace arven::ui {

QString dumpWindow(const QWidget& window);

}  // namespace arven::ui
