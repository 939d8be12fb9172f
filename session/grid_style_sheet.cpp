/*
 * Builds the two shared grid sheets: the default sheet sets every part's colours with an 8-point
 * Verdana font, and the banded sheet copies it and replaces only the band header.
 */
#include "session/grid_style_sheet.h"

namespace arven {

namespace {

GridStyle style(const char* bg, const char* fg, const QString& family = QStringLiteral("Verdana"), int pt = 8)
{
    QFont f(family);
    f.setPointSize(pt);
    // Colours are given as #RRGGBB names; every part gets its own font copy with the family and
    // size passed in.
    return GridStyle{QColor(QLatin1String(bg)), QColor(QLatin1String(fg)), f};
}

}  // namespace

GridStyleSheet defaultGridStyleSheet()
{
    GridStyleSheet s;
    s.caption = QStringLiteral("Windows Standard");
    s.content = style("#FFFFFF", "#000000");
    s.contentEven = style("#F1F0ED", "#000000");
    s.contentOdd = style("#FFFFFF", "#000000");
    s.inactive = style("#0A246A", "#FFFFFF");
    s.selection = style("#0A246A", "#FFFFFF");
    s.footer = style("#D4D0C8", "#000000");
    s.group = style("#808080", "#D4D0C8");
    s.groupByBox = style("#3A6EA5", "#FFFFFF");
    s.header = style("#DEDEBC", "#000000");
    s.indicator = style("#D4D0C8", "#000000");
    s.preview = style("#FFFFFF", "#0A246A");
    // The table-view sheet's band header matches its header; only bandedGridStyleSheet changes it,
    // to 10-point Tahoma.
    s.bandHeader = s.header;
    return s;
}

GridStyleSheet bandedGridStyleSheet()
{
    GridStyleSheet s = defaultGridStyleSheet();
    s.bandHeader = style("#D4D0C8", "#000000", QStringLiteral("Tahoma"), 10);
    return s;
}

}  // namespace arven
