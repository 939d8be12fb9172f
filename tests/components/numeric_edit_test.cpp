// The numeric edit: reading its text, the typing rules, the range check on
// leaving, and what it shows unfocused.
#include "components/numeric_edit.h"
#include "platform/os/number_format.h"
#include "platform/ui/form.h"
#include "tests/ui/ui_test_support.h"

#include <QFocusEvent>
#include <QTest>

namespace arven::testing {
namespace {

class NumEditTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        previous = os::setNumberFormat({QLatin1Char(','), QLatin1Char('.')});
        previousBeep = ui::setBeepHook([this] { ++beeps; });
        window = std::make_unique<ui::Form>();
        edit = new TNumEdit(window.get(), QStringLiteral("NumEdit1"));
    }
    void TearDown() override
    {
        ui::setBeepHook(previousBeep);
        os::setNumberFormat(previous);
    }
    // Puts `text` in the edit with the caret at `caret` (-1: the end).
    void at(const QString& text, int caret = -1)
    {
        edit->setText(text);
        edit->deselect();
        edit->setCursorPosition(caret < 0 ? static_cast<int>(text.size()) : caret);
    }
    void leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    os::NumberFormat previous;
    std::function<void()> previousBeep;
    int beeps = 0;
    std::unique_ptr<ui::Form> window;
    TNumEdit* edit;
};

TEST_F(NumEditTest, ReadsTheTextAsANumber)
{
    const std::pair<const char*, double> cases[] = {
        {"", 0}, {"1.234,56", 1234.56}, {"-12", -12}, {"12-", 12}, {"1,2,3", 1.23}, {"abc", 0}, {"-0", 0}, {"-", 0},
    };
    for (const auto& [text, value] : cases) {
        edit->setText(QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(edit->Value(), value) << text;
    }
    edit->setValue(-3.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-3,50"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("-4"));  // rounded to no decimals
}

TEST_F(NumEditTest, TypingKeepsAWellFormedNumber)
{
    struct Case {
        const char* before;
        int caret;
        const char* keys;
        const char* after;
        int beeps;
    } cases[] = {
        {"12,34", -1, "5", "12,34", 1},   // decimal part full at the end
        {"12,34", 3, "5", "12,53", 0},    // after the separator: the last digit goes
        {"0", -1, "-", "0", 0},           // zero has no sign
        {"5", -1, "-", "-5", 0},
        {"-5", -1, "-", "5", 0},
        {"12", -1, "a", "12", 1},
        {"12", -1, ".5", "12,5", 0},      // a full stop is the separator
        {"12,5", 1, ",", "12,5", 0},      // a second separator jumps past the first
        {"-5", 0, "7", "-5", 1},          // nothing in front of the minus sign
        {"123", 1, ",", "1,23", 0},
        {"12345", 1, ",", "1,23", 0},     // more than Decimals after the caret are cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + std::string(" + ") + c.keys);
        beeps = 0;
        at(QString::fromLatin1(c.before), c.caret);
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(beeps, c.beeps);
    }
    edit->setDecimals(0);
    beeps = 0;
    at(QStringLiteral("12"));
    QTest::keyClicks(edit, QStringLiteral(","));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(beeps, 1);
}

TEST_F(NumEditTest, LeavingOutsideTheRangeKeepsTheFocus)
{
    int exits = 0, outOfRange = 0;
    edit->OnExit = [&] { ++exits; };
    edit->MinValue = 0;
    edit->MaxValue = 100;
    edit->setValue(150);
    leave();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(edit->hasSelectedText());
    edit->OnOutOfRange = [&] { ++outOfRange; };
    leave();
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(beeps, 1);
    edit->setValue(100);
    leave();
    EXPECT_EQ(exits, 1);
    // Only a minimum: nothing passes (the value must also be at most 0).
    edit->MinValue = 5;
    edit->MaxValue = 0;
    edit->setValue(7);
    leave();
    EXPECT_EQ(outOfRange, 2);
    // No range at all.
    edit->MinValue = 0;
    edit->setValue(-1e9);
    leave();
    EXPECT_EQ(exits, 2);
}

TEST_F(NumEditTest, UnfocusedShowsThousandsSeparatorsWhenAsked)
{
    edit->setValue(-1234567.5);
    EXPECT_EQ(edit->shownText(), QStringLiteral("-1.234.567,50"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->shownText(), QStringLiteral("-1234567,50"));
    edit->setShowSeparator(true);
    edit->setValue(999);
    EXPECT_EQ(edit->shownText(), QStringLiteral("999,00"));
    // Gaining the focus shows the plain number, all selected.
    edit->setText(QStringLiteral("1.234,5"));
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &in);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // The picture of the unfocused edit has text in it (drawn, not blank).
    edit->resize(120, 24);
    const QImage picture = edit->grab().toImage();
    bool dark = false;
    for (int x = 0; x < picture.width() && !dark; ++x)
        for (int y = 0; y < picture.height() && !dark; ++y)
            dark = qGray(picture.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace arven::testing
