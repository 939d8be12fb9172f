/*
 * Copies a GridStyleSheet onto a grid view: odd and even row backgrounds go through the palette's
 * Base and AlternateBase with alternating rows on, selection colours are set apart for the active
 * and inactive view, and the header gets a style sheet plus its own font.
 */
#include "eartag/grid_styles.h"

#include "platform/ui/grid_view.h"

#include <QHeaderView>
#include <QPalette>

namespace arven {

void applyGridStyleSheet(ui::GridView& view, const GridStyleSheet& sheet)
{
    QPalette p = view.palette();
    p.setColor(QPalette::Base, sheet.contentOdd.background);
    p.setColor(QPalette::AlternateBase, sheet.contentEven.background);
    p.setColor(QPalette::Text, sheet.content.text);
    p.setColor(QPalette::Active, QPalette::Highlight, sheet.selection.background);
    p.setColor(QPalette::Active, QPalette::HighlightedText, sheet.selection.text);
    p.setColor(QPalette::Inactive, QPalette::Highlight, sheet.inactive.background);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, sheet.inactive.text);
    view.setPalette(p);
    view.setAlternatingRowColors(true);
    view.setFont(sheet.content.font);
    // A Qt style sheet takes text, so the header colours go in by name.
    view.horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: %2; border: 1px solid #A0A0A0; padding: 2px; }")
            .arg(sheet.header.background.name(), sheet.header.text.name()));
    view.horizontalHeader()->setFont(sheet.header.font);
}

}  // namespace arven
