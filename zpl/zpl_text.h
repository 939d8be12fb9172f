#pragma once
// Text fields of a ZPL label: one line, or a ^FB block wrapped at its
// width, drawn with a scalable face close to the printers' font 0.
#include "zpl_layer.h"

#include <QString>

namespace arven::labels::zpl {

struct TextStyle {
    QString family;  // empty: the font-0 face
    int height = 30; // character cell height in dots
    int width = 30;  // character width in dots (width = height is the font's own shape)
};

struct TextBlock {
    int width = 0;      // in dots
    int maxLines = 1;
    int lineSpacing = 0;
    char justify = 'L'; // L, C, R, J
    int hangingIndent = 0;
};

// The face used for font 0 and every font the preview has no face for:
// Nimbus Sans Narrow Bold (a Helvetica Narrow Bold), else DejaVu Sans
// Condensed Bold. Loaded once from its file, so every machine with the
// font package draws the same dots.
QString fontZeroFamily();

// Both throw ZplLimitError when the picture would pass one field's limit.
Layer textLayer(const QString& text, const TextStyle& style);
// `text` broken at blanks (and at "\&") into the block's lines; lines past
// the last one are printed over it, as printers do.
Layer blockLayer(const QString& text, const TextStyle& style, const TextBlock& block);

}  // namespace arven::labels::zpl
