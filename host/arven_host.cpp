// arven-host: the suite's host as a program. It loads libarven_brincos.so,
// opens the session from a connection text, sets the company, opens
// "Consulta de Rastreabilidade" and unloads, exactly as the suite does.
#include "host/host_options.h"
#include "host/script_main.h"
#include "library/arven_brincos.h"
#include "platform/ui/dump.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <vector>

using namespace arven::host;

namespace {

QString exeDir() { return QCoreApplication::applicationDirPath(); }

void fail(const QString& message)
{
    std::fprintf(stderr, "arven-host: %s\n", qPrintable(message));
}

// The demo plant under the user's data folder, built again when it has no
// slaughter day today. Returns the connection text.
QByteArray demoConnectionText()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/arven");
    QDir().mkpath(dir);
    const QString db = dir + QStringLiteral("/demo.db");
    const QString paramsFile = dir + QStringLiteral("/demo.params");
    const QString stamp = dir + QStringLiteral("/demo.built");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QFile st(stamp);
    const bool fresh = QFile::exists(db) && QFile::exists(paramsFile) && st.open(QIODevice::ReadOnly)
        && QString::fromUtf8(st.readAll()).trimmed() == today;
    st.close();
    if (!fresh) {
        QString tool = exeDir() + QStringLiteral("/../tools/arven-demo-db/arven-demo-db");
        if (!QFileInfo::exists(tool)) tool = exeDir() + QStringLiteral("/arven-demo-db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(db + QLatin1String(suffix));
        QProcess p;
        p.start(tool, {db});
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            throw std::runtime_error(("could not build the demo database: "
                                      + p.readAllStandardError()).toStdString());
        }
        QFile out(paramsFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + paramsFile.toStdString());
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(p.readAllStandardOutput());
        out.close();
        QFile s(stamp);
        if (s.open(QIODevice::WriteOnly | QIODevice::Truncate)) s.write(today.toUtf8());
    }
    QFile in(paramsFile);
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + paramsFile.toStdString());
    return in.readAll();
}

// The rows of every table view of a window as shown. The library carries
// its own copy of the grid classes, so the host reads grids as plain Qt
// table views through their models.
QString tableRows(const QWidget& window)
{
    QString text;
    for (const QTableView* t : window.findChildren<const QTableView*>()) {
        const QAbstractItemModel* m = t->model();
        if (!m || t->objectName().isEmpty()) continue;
        QStringList head;
        std::vector<int> cols;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (t->isColumnHidden(c)) continue;
            cols.push_back(c);
            head << m->headerData(c, Qt::Horizontal).toString();
        }
        text += t->objectName() + QStringLiteral(" rows:\n  | ") + head.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c : cols) cells << m->index(r, c).data().toString();
            text += QStringLiteral("  | ") + cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        }
    }
    return text;
}

// Saves and/or prints a window as it is on screen.
void inspect(QWidget& w, const HostOptions& o, bool print, int& status)
{
    QApplication::processEvents();
    if (!o.screenshot.isEmpty() && !w.grab().save(o.screenshot)) {
        fail(QStringLiteral("cannot write ") + o.screenshot);
        status = 1;
    }
    if (print) std::printf("%s%s", qPrintable(arven::ui::dumpWindow(w)), qPrintable(tableRows(w)));
}

QWidget* shownWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

// Inspection: once the lot list is on screen, save and/or print it, then
// close it. With --dump-detail N the lot list first opens the detail window
// of its N-th lot, as an operator selecting the row and pressing "&Detalhe"
// would; the detail window is inspected and closed, then the lot list.
void inspectWhenShown(const HostOptions& o, int& status)
{
    enum class Step { LotList, Detail, Closing };
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    auto step = std::make_shared<Step>(Step::LotList);
    QObject::connect(timer, &QTimer::timeout, [timer, o, &status, step] {
        // Nobody is there to answer a message box: note it and take its
        // default answer, as an operator pressing Enter would.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            std::fprintf(stderr, "arven-host: dialog \"%s\" answered with its default button\n",
                         qPrintable(box->text()));
            QAbstractButton* answer = box->defaultButton();
            if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
            if (answer) answer->click();
            return;
        }
        QWidget* list = shownWindow("F_ManutencaoBrincos");
        auto finish = [timer, list] {
            timer->stop();
            if (list) {
                list->close();
                if (list->isVisible()) list->hide();
            }
            QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        };
        switch (*step) {
        case Step::LotList: {
            if (!list) return;
            if (o.dumpDetail == 0) {
                inspect(*list, o, o.dump, status);
                finish();
                return;
            }
            QApplication::processEvents();
            auto* grid = list->findChild<QTableView*>(QStringLiteral("cds_brincosDBTableView1"));
            auto* detalhe = list->findChild<QAbstractButton*>(QStringLiteral("B_Altera"));
            const int lots = grid && grid->model() ? grid->model()->rowCount() : 0;
            if (!detalhe || lots < o.dumpDetail) {
                fail(QStringLiteral("the day has %1 lots; there is no lot %2").arg(lots).arg(o.dumpDetail));
                status = 1;
                finish();
                return;
            }
            grid->setCurrentIndex(grid->model()->index(o.dumpDetail - 1, 0));
            *step = Step::Detail;
            // The detail window runs modally inside this click; the timer goes on.
            QTimer::singleShot(0, detalhe, [detalhe] { detalhe->click(); });
            return;
        }
        case Step::Detail: {
            QWidget* detail = shownWindow("F_ManutencaoBrincosDetalhe");
            if (!detail) return;
            inspect(*detail, o, true, status);
            *step = Step::Closing;
            detail->close();
            return;
        }
        case Step::Closing:
            if (shownWindow("F_ManutencaoBrincosDetalhe")) return;
            finish();
            return;
        }
    });
    timer->start();
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const HostOptions o = parseHostOptions(args);
    if (!o.error.isEmpty()) {
        fail(o.error);
        std::fprintf(stderr, "%s", qPrintable(hostUsage()));
        return 2;
    }
    const bool inspecting = !o.screenshot.isEmpty() || o.dump || o.dumpDetail > 0;
    if (o.offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!o.offscreen && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen")) {
        fail(QStringLiteral("no display. Run with a display, or take a picture of the window instead:\n"
                            "  arven-host --demo --offscreen --screenshot window.png"));
        return 2;
    }
    QApplication app(argc, argv);

    QByteArray params;
    try {
        if (o.demo) {
            params = demoConnectionText();
        } else {
            QFile f(o.paramsFile);
            if (!f.open(QIODevice::ReadOnly)) { fail(QStringLiteral("cannot read ") + o.paramsFile); return 2; }
            params = f.readAll();
        }
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
        return 1;
    }

    // A script drives the windows through the library linked into the host.
    if (!o.script.isEmpty()) {
        const auto wait = o.scriptWait ? std::chrono::milliseconds(static_cast<long long>(*o.scriptWait * 1000))
                                       : kDefaultScriptWait;
        return runScriptFile(o.script, params, o.company, wait);
    }

    QString lib = qEnvironmentVariable("ARVEN_LIBRARY");
    if (lib.isEmpty()) lib = exeDir() + QStringLiteral("/libarven_brincos.so");
    void* handle = dlopen(lib.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) { fail(QString::fromLocal8Bit(dlerror())); return 1; }
    auto dbSync = reinterpret_cast<DBSyncXE_t>(dlsym(handle, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresa_t>(dlsym(handle, "SetEmpresa"));
    auto openWindow = reinterpret_cast<Ex_F_ManutencaoBrincos_t>(dlsym(handle, "Ex_F_ManutencaoBrincos"));
    auto libExit = reinterpret_cast<LibExit_t>(dlsym(handle, "LibExit"));
    if (!dbSync || !setEmpresa || !openWindow || !libExit) { fail(QStringLiteral("missing entry points in ") + lib); return 1; }

    int status = 0;
    try {
        dbSync(0, 0, params.constData());
        if (o.company) setEmpresa(*o.company);
        if (inspecting) inspectWhenShown(o, status);
        const bool modal = !o.modeless && !inspecting;
        openWindow(0, modal ? 1 : 0);
        if (!modal) app.exec();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        status = 1;
    }
    try {
        libExit();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        status = 1;
    }
    dlclose(handle);
    return status;
}
