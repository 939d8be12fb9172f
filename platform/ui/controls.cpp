/*
 * Thin Qt widgets that carry an object name and optional callbacks. Each callback (OnChange,
 * OnClick, OnExit) is checked for emptiness and run through invoke, so an exception it raises is
 * shown in an error box and never reaches Qt. The edits report leaving only when focus moves
 * within the window, not when another window or a popup takes it. DateEdit reads and writes
 * day/month/year text under an input mask, and PageControl finds its pages by object name.
 */
#include "platform/ui/controls.h"

#include "platform/ui/application.h"

#include <QFocusEvent>

namespace arven::ui {

Panel::Panel(QWidget* parent, const QString& name) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
}

void Panel::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without auto-fill the palette's Window colour is not painted behind the frame.
    setAutoFillBackground(true);
}

Bevel::Bevel(QWidget* parent, const QString& name) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFixedHeight(3);
}

Label::Label(QWidget* parent, const QString& name, const QString& caption) : QLabel(caption, parent)
{
    setObjectName(name);
}

Edit::Edit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    // textChanged also fires for changes made by code, such as setText, not only for typing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            invoke(OnChange);
    });
}

bool leavesTheControl(Qt::FocusReason reason)
{
    // Focus taken by another window or by a popup does not count as leaving, so OnExit waits for a
    // real move to another control.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void Edit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (OnExit && leavesTheControl(event->reason()))
        invoke(OnExit);
}

DateEdit::DateEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    // Each 9 takes one digit, and "_" fills the blanks.
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate DateEdit::Date() const
{
    // Text that still holds blanks does not parse, so the result is an invalid QDate.
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void DateEdit::setDate(const QDate& date)
{
    // An invalid date empties the field.
    if (date.isValid())
        setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    else
        clear();
}

void DateEdit::Clear()
{
    clear();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (OnExit && leavesTheControl(event->reason()))
        invoke(OnExit);
}

ComboBox::ComboBox(QWidget* parent, const QString& name) : QComboBox(parent)
{
    setObjectName(name);
    // currentIndexChanged also fires when code changes the index or the list.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            invoke(OnChange);
    });
}

CheckBox::CheckBox(QWidget* parent, const QString& name, const QString& caption) : QCheckBox(caption, parent)
{
    setObjectName(name);
    // clicked fires for the user's clicks, not for setChecked, so code that sets the state does
    // not run OnClick.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            invoke(OnClick);
    });
}

RadioButton::RadioButton(QWidget* parent, const QString& name, const QString& caption)
    : QRadioButton(caption, parent)
{
    setObjectName(name);
    connect(this, &QRadioButton::clicked, this, [this] {
        if (OnClick)
            invoke(OnClick);
    });
}

PageControl::PageControl(QWidget* parent, const QString& name) : QTabWidget(parent)
{
    setObjectName(name);
}

QWidget* PageControl::addPage(const QString& name, const QString& caption)
{
    auto* page = new QWidget(this);
    page->setObjectName(name);
    addTab(page, caption);
    return page;
}

QWidget* PageControl::page(const QString& name) const
{
    // A linear search in which the first page with that object name wins; no match gives nullptr.
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->objectName() == name)
            return widget(i);
    }
    return nullptr;
}

void PageControl::setPageVisible(QWidget* page, bool visible)
{
    setTabVisible(indexOf(page), visible);
}

bool PageControl::pageVisible(QWidget* page) const
{
    return isTabVisible(indexOf(page));
}

Gauge::Gauge(QWidget* parent, const QString& name) : QProgressBar(parent)
{
    setObjectName(name);
    // The bar runs from 0 to 100 and starts empty.
    setRange(0, 100);
    setValue(0);
}

void Gauge::setForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Highlight, color);
    setPalette(p);
}

}  // namespace arven::ui
