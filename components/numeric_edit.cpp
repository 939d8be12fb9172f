/*
 * Implements the numeric edit. Value turns the text back into a number, fixedText writes a number
 * with Decimals places and the platform's decimal separator, and filter checks every typed
 * character before QLineEdit sees it. Focus in rewrites the text in fixed form and selects it;
 * focus out checks the range and can take the focus back. While unfocused, paintEvent draws
 * shownText over the frame, so the thousands grouping is only painted and never enters the edited
 * text.
 */
#include "components/numeric_edit.h"

#include "platform/os/number_format.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <cmath>

namespace arven {

namespace {

// Parsing and writing both follow this setting: with "," the value 1.5 at 2 decimals is written
// "1,50".
QChar separator() { return os::numberFormat().decimalSeparator; }

}  // namespace

TNumEdit::TNumEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    // AlignVCenter is always added, so only the horizontal part of the alignment varies.
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    setText(fixedText(0));
}

double TNumEdit::Value() const
{
    QString collected = QStringLiteral("0");
    bool separatorSeen = false;
    const QChar sep = separator();
    for (const QChar c : text()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            collected += c;
        } else if (c == sep && !separatorSeen) {
            collected += QLatin1Char('.');
            separatorSeen = true;
        }
    }
    double v = collected.toDouble();
    // The sign comes only from a leading minus, and a collected "0" stays 0 rather than -0. For
    // example, "-12,50" collects "012.50", which gives -12.5; a minus anywhere else is skipped.
    if (collected != QLatin1String("0") && text().startsWith(QLatin1Char('-'))) v = -v;
    return v;
}

QString TNumEdit::fixedText(double value) const
{
    // A value that rounds to nothing is written 0, never "-0,00".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals_)) value = 0;
    // With 2 decimals the threshold is 0.005, so -0.004 becomes 0. QString::number writes '.',
    // which is swapped for the separator: 3.14159 gives "3,14".
    return QString::number(value, 'f', decimals_).replace(QLatin1Char('.'), separator());
}

void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    // The number is reselected so the next keystroke replaces all of it.
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // The value is read before decimals_ changes, so the same number is rewritten with the new
    // count: "12,345" set to 1 decimal becomes "12,3". The count is clamped to 0..255.
    const double v = Value();
    decimals_ = std::clamp(decimals, 0, 255);
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment == alignment_) return;
    alignment_ = alignment;
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == showSeparator_) return;
    showSeparator_ = on;
    update();
}

QString TNumEdit::shownText() const
{
    // shownText formats Value rather than the raw text, so a half-typed text is painted in its
    // normal form.
    const QString fixed = fixedText(Value());
    if (!showSeparator_) return fixed;
    // Thousands separators in the whole part.
    const QChar sep = separator();
    const QChar thousands = os::numberFormat().thousandSeparator;
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const int dot = fixed.indexOf(sep);
    // This is the whole part without its sign: "-1234567,89" has dot 8, so whole is mid(1, 7),
    // which is "1234567".
    QString whole = fixed.mid(negative ? 1 : 0, (dot < 0 ? fixed.size() : dot) - (negative ? 1 : 0));
    const QString rest = dot < 0 ? QString() : fixed.mid(dot);
    // Separators are inserted from the right every three digits, at i = 4 and then i = 1, giving
    // "1.234.567". Stopping at i > 0 means none is ever put in front.
    for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, thousands);
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

bool TNumEdit::inRange(double value) const
{
    // Because both zero means no range, a range of exactly 0..0 cannot be set.
    if (MinValue == 0 && MaxValue == 0) return true;
    return value <= MaxValue && value >= MinValue;
}

bool TNumEdit::filter(QChar& c)
{
    const QChar sep = separator();
    // Either key gives the separator, whatever the platform uses.
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) c = sep;
    const bool control = c == QChar(3) || c == QChar(8) || c == QChar(22) || c == QChar(24);
    if (!control && c != sep && c != QLatin1Char('-') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        ui::Beep();
        return false;
    }
    const bool allSelected = hasSelectedText() && selectedText() == text();
    // With a negative value, the caret at 0 and no selection, only '-' is accepted here.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && c != QLatin1Char('-')) {
        ui::Beep();  // nothing goes in front of the minus sign
        return false;
    }
    if (c == sep && decimals_ == 0) {
        ui::Beep();
        return false;
    }
    // A '-' toggles the sign in place and is consumed; it is typed normally only when it replaces
    // the whole text. The caret follows the change in length: "-5" with the caret at 2 becomes "5"
    // with the caret at 1. A zero value gains no sign.
    if (c == QLatin1Char('-') && !allSelected) {
        const int caret = cursorPosition();
        const int before = text().size();
        const double v = Value();
        QString t = text();
        if (v > 0) t.prepend(QLatin1Char('-'));
        else if (v < 0) t.remove(0, 1);
        setText(t);
        setCursorPosition(std::max(0, caret + static_cast<int>(t.size()) - before));
        return false;
    }
    // If a separator is already present, the caret jumps past it. Otherwise, digits after the
    // caret beyond Decimals are cut. For example, "12345" with the caret at 2 and 2 decimals
    // becomes "1234", and the separator typed next gives "12,34".
    if (c == sep && !allSelected) {
        const int at = text().indexOf(sep);
        if (at >= 0) {
            setCursorPosition(at + 1);
            return false;
        }
        const int caret = cursorPosition();
        if (text().size() - caret > decimals_) {
            setText(text().left(caret + decimals_));
            setCursorPosition(caret);
        }
        return true;
    }
    // A full decimal part: a digit typed inside it pushes the last one out;
    // at the end there is no room.
    const int at = text().indexOf(sep);
    const int caret = cursorPosition();
    // Take "1,23" with 2 decimals and the caret at 2: the text becomes "1,2" and the digit goes in
    // at the caret, giving for example "1,92". At the end of the text only backspace (8) passes.
    if (at >= 0 && caret > at && !hasSelectedText() && text().size() - at - 1 >= decimals_) {
        if (caret < text().size()) {
            setText(text().left(text().size() - 1));
            setCursorPosition(caret);
        } else if (c != QChar(8)) {
            ui::Beep();
            return false;
        }
    }
    return true;
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys without a character (arrows, Home, Delete) and short-cuts are not typing.
    if (typed.size() != 1 || ((event->modifiers() & Qt::ControlModifier) && !typed.front().isPrint())
        || (typed.front().unicode() < 32 && typed.front() != QChar(8))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = typed.front();
    if (!filter(c)) {
        event->accept();
        return;
    }
    // A character filter left unchanged travels in the original event. A rewritten separator
    // travels in a copy of the event, and the copy's acceptance is passed back.
    if (c == typed.front()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    // The text is normalised before the base handler runs ("1,5" becomes "1,50"). The select-all
    // comes after OnEnter, so it holds even if OnEnter changed the text.
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(event);
    if (OnEnter) ui::invoke(OnEnter);
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a focus loss that ui::leavesTheControl accepts runs the range check and OnExit.
    if (!ui::leavesTheControl(event->reason())) return;
    if (!inRange(Value())) {
        // Either way the operator is kept in the edit with the number selected, and OnExit is not
        // called.
        if (OnOutOfRange) ui::invoke(OnOutOfRange);
        else ui::Beep();
        selectAll();
        setFocus();
        return;
    }
    update();
    if (OnExit) ui::invoke(OnExit);
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    const bool hadFocus = hasFocus();
    QLineEdit::mousePressEvent(event);
    // The base press handler places the caret and drops the selection focusInEvent made. A click
    // that brings the focus therefore selects everything again, while a click in an already
    // focused edit only moves the caret.
    if (!hadFocus) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
    // The text is inset 2 px on each side of the style's content area and clipped to it.
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setClipRect(area);
    p.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), shownText());
}

}  // namespace arven
