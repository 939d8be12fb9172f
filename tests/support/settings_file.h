#pragma once
// Points the user's settings file ($ARVEN_SETTINGS) at `path` while alive,
// so a test reads its own settings and never the developer's.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace arven::testing {

class ScopedSettingsFile {
public:
    explicit ScopedSettingsFile(const QString& path) : previous_(qgetenv("ARVEN_SETTINGS"))
    {
        qputenv("ARVEN_SETTINGS", path.toLocal8Bit());
    }
    ~ScopedSettingsFile()
    {
        if (previous_.isEmpty()) qunsetenv("ARVEN_SETTINGS");
        else qputenv("ARVEN_SETTINGS", previous_);
    }
    ScopedSettingsFile(const ScopedSettingsFile&) = delete;
    ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

private:
    QByteArray previous_;
};

}  // namespace arven::testing
