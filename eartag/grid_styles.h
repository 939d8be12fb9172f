#pragma once
// Copies a shared grid style sheet (the connection module's `Default`) into
// a grid view: content and alternating rows, selection, header.
#include "session/grid_style_sheet.h"

namespace arven::ui {
class GridView;
}

namespace arven {

void applyGridStyleSheet(ui::GridView& view, const GridStyleSheet& sheet);

}  // namespace arven
