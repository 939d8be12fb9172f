/*
 * Turns the script's key names into Qt keys with modifiers, and its button names into dialog
 * buttons with their modal results, ignoring case. Key names come from a fixed table, from F1 to
 * F12, or from a single letter or digit. Button names come from a second table, whose order also
 * sets the order of scriptButtonNames.
 */
#include "host/script_keys.h"

#include <QStringList>

namespace arven::host {

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
};

// Enter is the main keyboard's Return, as an operator presses it.
const NamedKey kKeys[] = {
    {"enter", Qt::Key_Return}, {"return", Qt::Key_Return}, {"esc", Qt::Key_Escape},
    {"escape", Qt::Key_Escape}, {"tab", Qt::Key_Tab},       {"insert", Qt::Key_Insert},
    {"ins", Qt::Key_Insert},    {"delete", Qt::Key_Delete}, {"del", Qt::Key_Delete},
    {"space", Qt::Key_Space},   {"up", Qt::Key_Up},         {"down", Qt::Key_Down},
    {"left", Qt::Key_Left},     {"right", Qt::Key_Right},   {"home", Qt::Key_Home},
    {"end", Qt::Key_End},       {"pgup", Qt::Key_PageUp},   {"pgdown", Qt::Key_PageDown},
    {"backspace", Qt::Key_Backspace},
};

struct NamedButton {
    const char* name;
    ui::DialogButton button;
    int result;
};

const NamedButton kButtons[] = {
    {"Yes", ui::mbYes, ui::mrYes},         {"No", ui::mbNo, ui::mrNo},
    {"OK", ui::mbOK, ui::mrOk},            {"Cancel", ui::mbCancel, ui::mrCancel},
    {"Abort", ui::mbAbort, ui::mrAbort},   {"Retry", ui::mbRetry, ui::mrRetry},
    {"Ignore", ui::mbIgnore, ui::mrIgnore}, {"All", ui::mbAll, ui::mrAll},
};

// Looks in the table first, then F1 to F12, then a lone letter or digit. So "f" alone is the F
// letter key, "f9" gives Key_F1 + 8, and "f13" fails.
std::optional<Qt::Key> plainKey(const QString& name)
{
    const QString n = name.toLower();
    for (const NamedKey& k : kKeys)
        if (n == QLatin1String(k.name)) return k.key;
    if (n.size() >= 2 && n[0] == QLatin1Char('f')) {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        if (ok && f >= 1 && f <= 12) return static_cast<Qt::Key>(Qt::Key_F1 + f - 1);
    }
    // Qt's key codes for Latin letters and digits equal their upper-case character codes, so "a"
    // gives Qt::Key_A.
    if (n.size() == 1 && (n[0].isLetterOrNumber()))
        return static_cast<Qt::Key>(n[0].toUpper().unicode());
    return std::nullopt;
}

}  // namespace

std::optional<ScriptKey> scriptKeyNamed(const QString& name)
{
    // The part after the last '+' is the key and every earlier part is a modifier. "Alt+Enter"
    // gives Key_Return with AltModifier, "Ctrl+" fails on its empty key, and "Meta+A" fails on its
    // unknown modifier; a repeated modifier just sets the same flag again.
    QStringList parts = name.split(QLatin1Char('+'));
    if (parts.isEmpty()) return std::nullopt;
    ScriptKey out{Qt::Key_unknown, Qt::NoModifier};
    const auto key = plainKey(parts.takeLast());
    if (!key) return std::nullopt;
    out.key = *key;
    for (const QString& m : parts) {
        const QString l = m.toLower();
        if (l == QLatin1String("ctrl")) out.modifiers |= Qt::ControlModifier;
        else if (l == QLatin1String("alt")) out.modifiers |= Qt::AltModifier;
        else if (l == QLatin1String("shift")) out.modifiers |= Qt::ShiftModifier;
        else return std::nullopt;
    }
    return out;
}

std::optional<ScriptButton> scriptButtonNamed(const QString& name)
{
    // The first table entry that matches without regard to case wins, so "ok" and "OK" both give
    // mbOK.
    for (const NamedButton& b : kButtons)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) return ScriptButton{b.button, b.result};
    return std::nullopt;
}

QString scriptButtonNames(ui::DialogButtons buttons)
{
    QStringList names;
    for (const NamedButton& b : kButtons)
        if (buttons & b.button) names << QLatin1String(b.name);
    // Names follow the table's order and are joined by '/', so Yes, No and Cancel give
    // "Yes/No/Cancel"; no buttons give an empty string.
    return names.join(QLatin1Char('/'));
}

}  // namespace arven::host
