#pragma once
// The speed button: a flat tool button with its glyph above the caption.
// OnClick is the old click event; a click by the operator runs it through
// the application object (errors shown), Click() runs it for code that
// clicks one button from another's handler (errors travel to that caller).
#include <QToolButton>
#include <functional>

namespace arven::ui {

class SpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent, const QString& name = {}, const QString& caption = {},
                         const QString& hint = {});

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    void setGlyph(const QIcon& glyph);
    // The old button's font colour (navy on the suite's toolbars, red for
    // dangerous actions).
    void setFontColor(const QColor& color);

    void Click();

    std::function<void()> OnClick;
};

}  // namespace arven::ui
