// The per-printer memory of downloaded graphics and fonts.
#include "zpl/zpl_object_store.h"

#include <QFontDatabase>
#include <QStringList>
#include <map>

namespace arven::labels {

// Names are normalized so that "r:logo", "LOGO" and "R:LOGO.GRF" all give "LOGO.GRF". The name is
// trimmed and upper-cased, a one-letter device with its colon is dropped, and the extension is
// added only when there is no dot.
QString ZplObjectStore::key(const QString& name, const QString& defaultExtension)
{
    QString k = name.trimmed().toUpper();
    if (k.size() >= 2 && k[1] == QLatin1Char(':')) k = k.mid(2);
    if (!k.contains(QLatin1Char('.'))) k += QLatin1Char('.') + defaultExtension.toUpper();
    return k;
}

void ZplObjectStore::storeGraphic(const QString& name, const QImage& picture)
{
    // A graphic with the same key replaces the earlier one.
    graphics_[key(name, QStringLiteral("GRF"))] = picture;
}

QImage ZplObjectStore::graphic(const QString& name) const
{
    return graphics_.value(key(name, QStringLiteral("GRF")));
}

// The font is registered with Qt's application fonts, and the first family Qt reports is what
// later lookups return. The file's byte count is kept apart, for bytes().
bool ZplObjectStore::storeFont(const QString& name, const QByteArray& ttf)
{
    const int id = QFontDatabase::addApplicationFontFromData(ttf);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    fonts_[key(name, QStringLiteral("TTF"))] = families.front();
    fontBytes_[key(name, QStringLiteral("TTF"))] = ttf.size();
    return true;
}

QString ZplObjectStore::fontFamily(const QString& name) const
{
    return fonts_.value(key(name, QStringLiteral("TTF")));
}

QStringList ZplObjectStore::names() const
{
    return QStringList(graphics_.keys()) + QStringList(fonts_.keys());
}

void ZplObjectStore::clear()
{
    graphics_.clear();
    fonts_.clear();
    fontBytes_.clear();
}

qint64 ZplObjectStore::bytes() const
{
    qint64 n = 0;
    // Graphics are counted by their image memory, fonts by their file size.
    for (const QImage& g : graphics_) n += g.sizeInBytes();
    for (qint64 f : fontBytes_) n += f;
    return n;
}

qint64 ZplObjectStore::bytesOf(const QString& key) const
{
    return graphics_.value(key).sizeInBytes() + fontBytes_.value(key);
}

ZplObjectStore& printerStore(const QString& port)
{
    // One store for each trimmed, upper-cased port name. It is created empty on first use and kept
    // for as long as the program runs.
    static std::map<QString, ZplObjectStore> stores;
    return stores[port.trimmed().toUpper()];
}

}  // namespace arven::labels
