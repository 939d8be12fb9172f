#pragma once
// The grid styles every list of the module shares ("Windows Standard"):
// colours and fonts that the windows copy into their grid views.
#include <QColor>
#include <QFont>
#include <QString>

namespace arven {

struct GridStyle {
    QColor background;
    QColor text;
    QFont font;
};

struct GridStyleSheet {
    QString caption;
    GridStyle content, contentEven, contentOdd, inactive, selection, footer, group, groupByBox,
        header, indicator, preview;
    GridStyle bandHeader;  // banded views only
};

// `Default`: the table-view sheet; `Default2`: the banded-view sheet.
GridStyleSheet defaultGridStyleSheet();
GridStyleSheet bandedGridStyleSheet();

}  // namespace arven
