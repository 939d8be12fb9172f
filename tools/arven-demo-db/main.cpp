// arven-demo-db OUT.db|postgresql://... [--seed N] [--scale S] [--date YYYY-MM-DD] [--passwords FILE]
// Builds a demo plant database (a new file, or an empty PostgreSQL
// database), prints the connection text the host hands to the library and
// the other logins, and stores the role password in the library's settings.
// The seed decides the data; the passwords are drawn at random for each
// build and printed only here, unless FILE (lines LOGIN=password, ARVEN_USER
// for the role) chooses them.
#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/demo_plant.h"
#include "platform/server/login_admin.h"
#include "platform/os/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace arven;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: arven-demo-db OUT.db|postgresql://... [--seed N] [--scale S] [--date YYYY-MM-DD] [--passwords FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out, passwordsFile;
    server::DemoOptions options;
    options.today = QDate::currentDate();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--seed") && hasValue) options.seed = args[++i].toULongLong(&ok);
        else if (a == QLatin1String("--scale") && hasValue) options.scale = args[++i].toInt(&ok);
        else if (a == QLatin1String("--date") && hasValue) {
            options.today = QDate::fromString(args[++i], QStringLiteral("yyyy-MM-dd"));
            ok = options.today.isValid();
        } else if (a == QLatin1String("--passwords") && hasValue) passwordsFile = args[++i];
        else if (a.startsWith(QLatin1String("--")) || !out.isEmpty()) return usage();
        else out = a;
        if (!ok || options.scale < 1) return usage();
    }
    if (out.isEmpty()) return usage();
    try {
        QElapsedTimer timer;
        timer.start();
        if (!passwordsFile.isEmpty()) server::readDemoPasswords(passwordsFile, options);
        const QString path = pg::isPostgresAddress(out) ? out : QFileInfo(out).absoluteFilePath();
        const server::DemoPlant plant = server::createDemoDatabase(path, options);
        os::writeSetting(QString::fromLatin1(os::kRolePasswordSetting), plant.rolePassword);
        std::printf("Demo plant: %d slaughter records, built in %.1f s.\n", plant.animals, timer.elapsed() / 1000.0);
        std::printf("Role password stored in %s\n\n", qPrintable(QDir::toNativeSeparators(os::settingsFilePath())));
        std::printf("Connection text for the host:\n");
        std::printf("SERVER NAME=%s\nUSER NAME=%s\nPASSWORD=%s\nDEFAULT COMPANY=%d\n\n", qPrintable(server::addressWithoutCredentials(path)),
                    qPrintable(plant.logins.front().username), qPrintable(plant.logins.front().password), plant.defaultCompany);
        std::printf("Other logins:\n");
        for (size_t i = 1; i < plant.logins.size(); ++i)
            std::printf("  %s / %s  (%s)\n", qPrintable(plant.logins[i].username), qPrintable(plant.logins[i].password),
                        plant.logins[i].role.toLocal8Bit().constData());
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "arven-demo-db: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
