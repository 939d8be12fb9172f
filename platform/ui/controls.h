#pragma once
// The plain controls of the old windows on Qt widgets, each created with its
// old component name as object name: panels, bevels, labels, edits, the
// masked date edit, combo boxes, check boxes, radio buttons, the page
// control with its tabs, and the gauge.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

namespace arven::ui {

class Panel : public QFrame {
    Q_OBJECT

public:
    explicit Panel(QWidget* parent, const QString& name = {});
    // Background colour (the toolbar strip is white).
    void setColor(const QColor& color);
};

// A line drawn along the bottom of its parent.
class Bevel : public QFrame {
    Q_OBJECT

public:
    explicit Bevel(QWidget* parent, const QString& name = {});
};

class Label : public QLabel {
    Q_OBJECT

public:
    Label(QWidget* parent, const QString& name, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};

// Whether losing the focus for `reason` is the operator leaving a control.
// Focus taken by another window (a message box, another program) or by a
// popup is not: an exit event waits until focus really moves on within the
// window.
bool leavesTheControl(Qt::FocusReason reason);

class Edit : public QLineEdit {
    Q_OBJECT

public:
    explicit Edit(QWidget* parent, const QString& name = {});
    QString Text() const { return text(); }
    void Clear() { clear(); }

    std::function<void()> OnChange;
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// The date edit with masked input "dd/mm/yyyy". An empty or incomplete text
// is no date (an invalid QDate).
class DateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent, const QString& name = {});
    QDate Date() const;
    void setDate(const QDate& date);
    void Clear();

    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent, const QString& name = {});
    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    std::function<void()> OnChange;
};

class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    CheckBox(QWidget* parent, const QString& name, const QString& caption = {});
    bool Checked() const { return isChecked(); }

    std::function<void()> OnClick;
};

class RadioButton : public QRadioButton {
    Q_OBJECT

public:
    RadioButton(QWidget* parent, const QString& name, const QString& caption = {});
    bool Checked() const { return isChecked(); }

    std::function<void()> OnClick;
};

// The page control; its pages are plain widgets named after the old tabs.
class PageControl : public QTabWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent, const QString& name = {});
    QWidget* addPage(const QString& name, const QString& caption);
    QWidget* page(const QString& name) const;
    // Shows or hides a page's tab (the old TabVisible).
    void setPageVisible(QWidget* page, bool visible);
    bool pageVisible(QWidget* page) const;
    QWidget* ActivePage() const { return currentWidget(); }
    void setActivePage(QWidget* page) { setCurrentWidget(page); }
};

class Gauge : public QProgressBar {
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent, const QString& name = {});
    int Progress() const { return value(); }
    void setProgress(int p) { setValue(p); }
    void setMaxValue(int m) { setMaximum(m); }
    void setForeColor(const QColor& color);
};

}  // namespace arven::ui
