/*
 * Holds the connection module behind the library-wide Global_Library pointer, which
 * mainConnection() dereferences for every shared statement. The constructor hooks the main
 * connection so each connect runs setUpSession with the stored role password, so setRolePassword
 * has to come before connecting. SetEmpresa also writes the company into the connection's
 * parameters, where setUpSession reads it on the next connect. SaveLog appends to a daily file in
 * logFolder().
 */
#include "session/global_library.h"

#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "session/session_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace arven {

TGlobal_Library* Global_Library = nullptr;

data::Connection* mainConnection()
{
    if (!Global_Library) throw Exception(QStringLiteral("The connection module does not exist"));
    return &Global_Library->DBXConnection;
}

TGlobal_Library::TGlobal_Library(QObject* owner)
    : QObject(owner), Default(defaultGridStyleSheet()), Default2(bandedGridStyleSheet())
{
    setObjectName(QStringLiteral("Global_Library"));
    // The callback reads rolePassword_ at connect time, so a password set after construction but
    // before connecting is used.
    DBXConnection.afterConnect = [this](data::Connection& c) { DBXConnectionAfterConnect(c); };
    SQLconectionThreads.close();
}

TGlobal_Library::~TGlobal_Library()
{
    // The pointer is cleared only when it points here, so destroying another instance leaves the
    // active module's reference alone.
    if (Global_Library == this) Global_Library = nullptr;
}

void TGlobal_Library::DBXConnectionAfterConnect(data::Connection& c) { setUpSession(c, rolePassword_); }

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    data::Query q(&DBXConnection, QStringLiteral("Q_SetEmpresa"));
    q.setSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSQL();
    // A session made again after a lost one works for the same company.
    DBXConnection.params().set(QStringLiteral("DEFAULT COMPANY"), QString::number(codigo_empresa, 'g', 15));
}

QString TGlobal_Library::logFolder() const
{
    if (!logFolder_.isEmpty()) return logFolder_;
    // Beside the host program, not beside this library.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // With the host at /opt/app/bin/host the folder is /opt/app/bin/LogPDV/; /proc/self/exe exists
    // on Linux.
    return QFileInfo(exe).absolutePath() + QStringLiteral("/LogPDV/");
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome)
{
    QString folder = logFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QDateTime now = os::localClock().now();
    const QString day = now.toString(QStringLiteral("yyMMdd"));
    const QString name = Nome.isEmpty() ? QStringLiteral("Notificacoes_") + day + QStringLiteral(".txt")
                                        : Nome + day + QStringLiteral(".txt");
    // Only a missing folder is silent; failures to open or write the file below still throw.
    if (!QDir().mkpath(folder)) return;  // no folder, no log: never an error

    QByteArray text;
    // INICIO is tested before FIM, so a message holding both is written with one CR LF; a FIM
    // message adds a blank line after itself.
    if (msg.contains(QLatin1String("INICIO"))) {
        text = os::toWindows1252(msg) + "\r\n";
    } else if (msg.contains(QLatin1String("FIM"))) {
        text = os::toWindows1252(msg) + "\r\n\r\n";
    } else {
        text = os::toWindows1252(now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - ") + msg)
            + "\r\n";
    }
    QFile f(folder + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(QStringLiteral("I/O error: %1").arg(f.errorString()));
    if (f.write(text) != text.size() || !f.flush())
        throw Exception(QStringLiteral("I/O error: %1").arg(f.errorString()));
}

}  // namespace arven
