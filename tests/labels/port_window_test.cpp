// The port window and its PORT.INI, driven as the operator would.
#include "labels/port_file.h"
#include "labels/port_window.h"
#include "platform/data/errors.h"
#include "tests/ui/ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace arven;
using ui::testing::gtestReporter;

namespace {

class PortWindowTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QByteArray portFile() const
    {
        QFile f(dir.filePath(QStringLiteral("PORT.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(dir.filePath(QStringLiteral("PORT.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Opens the window, lets `operate` act on it, and returns what the combo box showed on opening.
    QString run(const std::function<void(TF_PortaImpressao7&)>& operate)
    {
        QString shown;
        ui::testing::ModalHooks hooks(gtestReporter());
        hooks.on<TF_PortaImpressao7>([&](TF_PortaImpressao7& w) {
            shown = w.ComboBox1->currentText();
            operate(w);
        });
        auto w = ui::Form::create<TF_PortaImpressao7>();
        w->ShowModal();
        return shown;
    }

    QTemporaryDir dir;
    QString previous;
};

}  // namespace

TEST_F(PortWindowTest, ChosenPortIsSavedWithoutLineEndAndShownAgain)
{
    EXPECT_EQ(run([](TF_PortaImpressao7& w) {
                  EXPECT_EQ(w.Caption(), QStringLiteral("Porta Impressão"));
                  EXPECT_EQ(w.ComboBox1->count(), 10);
                  EXPECT_EQ(w.ComboBox1->itemText(1), QStringLiteral("TSPRN"));
                  w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("COM2")));
                  w.B_OK->Click();
                  EXPECT_EQ(w.ModalResult(), ui::mrCancel);
              }),
              QString());
    EXPECT_EQ(portFile(), QByteArray("[PORTA] COM2"));
    EXPECT_EQ(run([](TF_PortaImpressao7& w) {
                  // A typed network path is kept as typed, in the plant's code page.
                  w.ComboBox1->setEditText(QStringLiteral("\\\\balança\\zebra"));
                  w.B_OK->Click();
              }),
              QStringLiteral("COM2"));
    EXPECT_EQ(portFile(), QByteArray("[PORTA] \\\\balan\xE7" "a\\zebra"));
    EXPECT_EQ(labels::readPortFile().value(), QStringLiteral("\\\\balança\\zebra"));
}

TEST_F(PortWindowTest, EmptyChoiceIsRefusedAndTheWindowStaysOpen)
{
    ui::testing::ScriptedDialogs dialogs(gtestReporter());
    dialogs.expect(QStringLiteral("A porta de impressão não foi selecionada!"), ui::mrOk, ui::DialogType::Error);
    run([](TF_PortaImpressao7& w) {
        w.B_OK->Click();
        EXPECT_EQ(w.ModalResult(), ui::mrNone);
    });
    EXPECT_EQ(portFile(), QByteArray("<missing>"));
    // Leaving with Sair saves nothing.
    run([](TF_PortaImpressao7& w) {
        w.ComboBox1->setEditText(QStringLiteral("LPT1"));
        w.B_Sair->Click();
    });
    EXPECT_EQ(portFile(), QByteArray("<missing>"));
}

TEST_F(PortWindowTest, ReadsOnlyTheFirstLineFromTheEighthCharacter)
{
    const struct {
        QByteArray content;
        const char* port;
    } cases[] = {
        {"[PORTA] LPT3", "LPT3"},
        {"[PORTA]   COM1  \r\n[PORTA] LPT2", "COM1"},
        {"[PORTA]", ""},
        {"[PORTA] ", ""},
        {"", ""},
        {"1234567X\n", "X"},
    };
    for (const auto& c : cases) {
        writeRaw(c.content);
        EXPECT_EQ(labels::readPortFile().value(), QString::fromLatin1(c.port)) << c.content.constData();
        EXPECT_EQ(run([](TF_PortaImpressao7& w) { w.B_Sair->Click(); }), QString::fromLatin1(c.port));
    }
    QFile::remove(dir.filePath(QStringLiteral("PORT.INI")));
    EXPECT_FALSE(labels::readPortFile().has_value());
}

TEST_F(PortWindowTest, AnUnwritablePortFileIsAnInputOutputErrorAndTheWindowStaysOpen)
{
    run([this](TF_PortaImpressao7& w) {
        // A folder in the way of the file cannot be replaced by it.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("PORT.INI")));
        w.ComboBox1->setEditText(QStringLiteral("LPT1"));
        EXPECT_THROW(w.B_OKClick(), Exception);
        EXPECT_EQ(w.ModalResult(), ui::mrNone);
        w.B_Sair->Click();
    });
}
