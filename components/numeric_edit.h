#pragma once
// TNumEdit (unit NumEdit): a one-line edit for numbers with a fixed number
// of decimals. While focused it shows the plain number and lets only a
// well-formed number be typed ("-" toggles the sign, the separator jumps to
// the decimal part, the decimal part never grows past Decimals); unfocused
// it paints the number itself, with thousands separators when asked, aligned
// left, right or centred. Leaving it checks the value against a range.
#include <QLineEdit>
#include <functional>

namespace arven {

class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* parent, const QString& name = {});

    // The text read as a number: digits and the first separator count, any
    // other character is skipped, a leading "-" makes it negative; no digits is 0.
    double Value() const;
    void setValue(double value);

    int Decimals() const { return decimals_; }
    void setDecimals(int decimals);
    Qt::Alignment Alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);
    // No range when both are 0; otherwise MinValue <= value <= MaxValue.
    double MinValue = 0;
    double MaxValue = 0;

    // Called instead of the beep when the value leaves the range.
    std::function<void()> OnOutOfRange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

    // The text the unfocused edit paints.
    QString shownText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Handles one typed character; false when it was refused or consumed.
    bool filter(QChar& c);
    QString fixedText(double value) const;
    bool inRange(double value) const;

    int decimals_ = 2;
    Qt::Alignment alignment_ = Qt::AlignRight;
    bool showSeparator_ = true;
};

}  // namespace arven
