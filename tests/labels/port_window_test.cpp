// The port window and its PORT.INI, driven as the operator would: the file
// lives in the settings folder, never in the working folder, and an old one
// found in the working folder is taken over once.
#include "labels/port_file.h"
#include "labels/port_window.h"
#include "platform/data/errors.h"
#include "tests/support/settings_file.h"
#include "tests/ui/ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace arven;
using ui::testing::gtestReporter;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The port file's warnings given while alive.
class WarningLog {
public:
    WarningLog()
    {
        current_ = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.startsWith(QLatin1String("PORT.INI"))) current_->lines << text;
        });
    }
    ~WarningLog()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList lines;

private:
    static inline WarningLog* current_ = nullptr;
    QtMessageHandler previous_;
};

class PortWindowTest : public ui::testing::WindowTest {
protected:
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // The settings folder's PORT.INI, and the working folder's.
    QByteArray portFile() const { return contentOf(dir.filePath(QStringLiteral("PORT.INI"))); }
    QByteArray workingFolderFile() const { return contentOf(work.filePath(QStringLiteral("PORT.INI"))); }
    void writeRaw(const QByteArray& bytes) const { writeFile(dir.filePath(QStringLiteral("PORT.INI")), bytes); }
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

    QTemporaryDir dir;   // the settings folder
    QTemporaryDir work;  // the working folder
    arven::testing::ScopedSettingsFile settings{dir.filePath(QStringLiteral("arven.conf"))};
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
    EXPECT_EQ(workingFolderFile(), QByteArray("<missing>"));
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

namespace {

// The mode bits of a file or folder, not following a link.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

// The usual umask, so a mode left to it would show as 0644 / 0755.
class UsualUmask {
public:
    UsualUmask() : previous_(::umask(022)) {}
    ~UsualUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

}  // namespace

// The settings folder is made when missing, the user's alone, and so is the
// file, whatever was at its place before (an open file, a link to another
// file): nothing of it is ever readable by others, nothing is written
// through a link.
TEST_F(PortWindowTest, ThePortFileIsTheUsersAloneInTheSettingsFolder)
{
    UsualUmask umask;
    const QString folder = dir.filePath(QStringLiteral("conf/arven"));
    arven::testing::ScopedSettingsFile nested(folder + QStringLiteral("/arven.conf"));
    const QString file = folder + QStringLiteral("/PORT.INI");
    EXPECT_EQ(labels::portFilePath(), file);

    run([](TF_PortaImpressao7& w) {
        w.ComboBox1->setEditText(QStringLiteral("COM2"));
        w.B_OK->Click();
    });
    EXPECT_EQ(contentOf(file), QByteArray("[PORTA] COM2"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("conf"))), 0700u);
    EXPECT_EQ(workingFolderFile(), QByteArray("<missing>"));

    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    labels::writePortFile(QStringLiteral("LPT1"));
    EXPECT_EQ(modeOf(file), 0600u);

    const QString victim = dir.filePath(QStringLiteral("victim"));
    writeFile(victim, "untouched");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(victim, file));
    labels::writePortFile(QStringLiteral("LPT2"));
    EXPECT_EQ(contentOf(victim), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(contentOf(file), QByteArray("[PORTA] LPT2"));
    EXPECT_EQ(modeOf(file), 0600u);
}

// A PORT.INI in the working folder (where the port file used to be) counts
// only while the settings folder has none, and only once: when it is the
// user's own and nobody else may change it, its port moves into the settings
// folder with a warning; otherwise a warning says why it was not read. The
// file in the working folder is left as it is.
TEST_F(PortWindowTest, AWorkingFolderPortFileIsTakenOverOnceWhenNobodyElseMayWriteIt)
{
    const QString legacy = work.filePath(QStringLiteral("PORT.INI"));
    const QString kept = dir.filePath(QStringLiteral("PORT.INI"));
    const struct {
        const char* name;
        std::function<void()> place;
        const char* port;  // what is read; null: nothing
        const char* warning;
    } cases[] = {
        {"the user's own", [&] { writeFile(legacy, "[PORTA] LPT3"); }, "LPT3", "was read once from"},
        {"others may write it",
         [&] {
             writeFile(legacy, "[PORTA] LPT3");
             QFile::setPermissions(legacy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther);
         },
         nullptr, "other users may write it"},
        {"its group may write it",
         [&] {
             writeFile(legacy, "[PORTA] LPT3");
             QFile::setPermissions(legacy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
         },
         nullptr, "other users may write it"},
        {"a link",
         [&] {
             writeFile(work.filePath(QStringLiteral("elsewhere")), "[PORTA] LPT3");
             QFile::link(work.filePath(QStringLiteral("elsewhere")), legacy);
         },
         nullptr, "symbolic link"},
        {"a folder", [&] { QDir(work.path()).mkdir(QStringLiteral("PORT.INI")); }, nullptr, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(kept);
        QFile::remove(legacy);
        QDir(legacy).removeRecursively();
        c.place();
        WarningLog log;
        // Through the port window, as the operator meets it.
        EXPECT_EQ(run([](TF_PortaImpressao7& w) { w.B_Sair->Click(); }), QString::fromLatin1(c.port ? c.port : ""));
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines[0].contains(QString::fromLatin1(c.warning))) << log.lines[0].toStdString();
        EXPECT_TRUE(log.lines[0].contains(legacy)) << log.lines[0].toStdString();
        EXPECT_EQ(portFile(), c.port ? QByteArray("[PORTA] ") + c.port : QByteArray("<missing>"));
        if (c.port) {
            EXPECT_EQ(modeOf(kept), 0600u);
            // From now on the settings folder's file: the old one is not read again.
            writeFile(legacy, "[PORTA] COM1");
            log.lines.clear();
            EXPECT_EQ(labels::readPortFile().value(), QString::fromLatin1(c.port));
            EXPECT_EQ(log.lines, QStringList{});
            EXPECT_EQ(workingFolderFile(), QByteArray("[PORTA] COM1"));
        } else {
            EXPECT_FALSE(labels::readPortFile().has_value());
        }
    }
}
