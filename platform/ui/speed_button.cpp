/*
 * Sets up a flat tool button with its text under the icon that never takes the focus, and runs
 * OnClick under invoke on a click; Click calls OnClick directly.
 */
#include "platform/ui/speed_button.h"

#include "platform/ui/application.h"

namespace arven::ui {

SpeedButton::SpeedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            invoke(OnClick);
    });
}

void SpeedButton::setGlyph(const QIcon& glyph)
{
    setIcon(glyph);
}

void SpeedButton::setFontColor(const QColor& color)
{
    QPalette p = palette();
    // Both roles are set so the caption takes the colour whichever of the two the style draws text
    // with.
    p.setColor(QPalette::ButtonText, color);
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void SpeedButton::Click()
{
    // A direct call, not under invoke, so an error travels to the caller.
    if (OnClick)
        OnClick();
}

}  // namespace arven::ui
