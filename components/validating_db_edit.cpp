/*
 * Implements the checks and the edit. digitsOf keeps the digits and skips the allowed separators;
 * ValidaCPF and ValidaCNPJ recompute both check digits from them. TavDBEdit filters typing in
 * keyPressEvent, and focusOutEvent runs checkOnExit and brings the focus back when it refuses.
 */
#include "components/validating_db_edit.h"

#include "platform/os/number_format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <array>
#include <vector>

namespace arven {

namespace {

// The digits of `text`, in order; `ok` is false when a character is neither
// a digit nor one of `separators`.
std::vector<int> digitsOf(const QString& text, const QString& separators, bool& ok)
{
    // A bad character returns an empty list with ok false. Callers must test ok first, because an
    // empty list with ok true means no digits, which passes.
    std::vector<int> digits;
    ok = true;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.push_back(c.unicode() - '0');
        else if (!separators.contains(c)) {
            ok = false;
            return {};
        }
    }
    return digits;
}

}  // namespace

bool ValidaCPF(const QString& text)
{
    bool ok = false;
    const std::vector<int> d = digitsOf(text, QStringLiteral(" -."), ok);
    if (!ok) return false;
    if (d.empty()) return true;
    if (d.size() != 11) return false;
    int s1 = 0;
    // The first check digit weights the first nine digits 1..9 and takes the remainder by 11; a
    // remainder of 10 becomes 0 through % 10. For example, s1 = 210 gives 210 % 11 = 1, so c1 = 1.
    for (int i = 0; i < 9; ++i) s1 += (i + 1) * d[i];
    const int c1 = (s1 % 11) % 10;
    int s2 = 0;
    // The second check digit weights digits 1..8 by 1..8 and adds the computed c1 times 9, then
    // reduces the sum the same way.
    for (int i = 1; i < 9; ++i) s2 += i * d[i];
    s2 += 9 * c1;
    const int c2 = (s2 % 11) % 10;
    return d[9] == c1 && d[10] == c2;
}

bool ValidaCNPJ(const QString& text)
{
    bool ok = false;
    const std::vector<int> d = digitsOf(text, QStringLiteral(" -./"), ok);
    if (!ok) return false;
    if (d.empty()) return true;
    if (d.size() != 14) return false;
    static constexpr std::array<int, 12> w1{6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr std::array<int, 13> w2{5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    int s1 = 0;
    // w1 covers the first 12 digits. w2 covers 13, the 13th being the first check digit as typed;
    // each sum is reduced by % 11 and then % 10.
    for (size_t i = 0; i < w1.size(); ++i) s1 += w1[i] * d[i];
    int s2 = 0;
    for (size_t i = 0; i < w2.size(); ++i) s2 += w2[i] * d[i];
    return d[12] == (s1 % 11) % 10 && d[13] == (s2 % 11) % 10;
}

void ValidatingEditOptions::Assign(const ValidatingEditOptions& source)
{
    if (&source == this) return;
    setTypes(source.Types());
    setNumber(source.Number());
}

TavDBEdit::TavDBEdit(QWidget* parent, const QString& name) : DBEdit(parent, name) {}

void TavDBEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys without a character (arrows, Home, Delete, short-cuts) are not typing.
    if (!options_.Number() || typed.size() != 1 || !typed.front().isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        DBEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.front();
    // Only ASCII digits pass; digits from other scripts fall through and are dropped.
    if (c.isDigit() && c.unicode() < 128) {
        DBEdit::keyPressEvent(event);
        return;
    }
    if (c != QLatin1Char(',') && c != QLatin1Char('.')) {
        event->accept();  // anything else is dropped
        return;
    }
    const QChar separator = os::numberFormat().decimalSeparator;
    // A comma or full stop becomes the platform separator, and only while the text has none: in
    // "12,5" a further "." is dropped.
    if (text().contains(separator)) {
        event->accept();
        return;
    }
    QKeyEvent asSeparator(event->type(), event->key(), event->modifiers(), QString(separator));
    DBEdit::keyPressEvent(&asSeparator);
    event->setAccepted(asSeparator.isAccepted());
}

void TavDBEdit::focusOutEvent(QFocusEvent* event)
{
    // The check runs before DBEdit's own exit handling, and that handling runs even when the
    // number is refused.
    const bool refused = ui::leavesTheControl(event->reason()) && !checkOnExit();
    DBEdit::focusOutEvent(event);
    if (refused) {
        // Back to the edit with the number selected, so the operator retypes it.
        selectAll();
        setFocus();
    }
}

bool TavDBEdit::checkOnExit()
{
    const TTipo type = options_.Types();
    if (type == TTipo::Normal || !options_.Validate()) return true;
    const bool valid = type == TTipo::Cnpj ? ValidaCNPJ(text()) : ValidaCPF(text());
    if (valid) return true;
    ui::invoke([&] {
        ui::MessageDlg(type == TTipo::Cnpj ? QStringLiteral("O CNPJ Informado é Inválido !")
                                           : QStringLiteral("O CPF Informado é Inválido !"),
                       ui::DialogType::Warning, ui::mbOK);
    });
    return false;
}

}  // namespace arven
