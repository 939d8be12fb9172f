#pragma once
// Popup menus and their items. An item is an action of the window, so its
// short-cut works while the window is active even with the menu closed.
#include <QAction>
#include <QMenu>
#include <functional>

namespace arven::ui {

class MenuItem : public QAction {
    Q_OBJECT

public:
    // A separator when caption is "-".
    MenuItem(QObject* parent, const QString& name, const QString& caption,
             const QKeySequence& shortcut = {});

    QString Caption() const { return text(); }
    void Click();

    std::function<void()> OnClick;
};

class PopupMenu : public QMenu {
    Q_OBJECT

public:
    PopupMenu(QWidget* parent, const QString& name);
    // Adds a new item to the menu and to `window` (for the short-cut).
    MenuItem* addItem(QWidget* window, const QString& name, const QString& caption,
                      const QKeySequence& shortcut = {});
    MenuItem* item(const QString& name) const;
};

}  // namespace arven::ui
