#pragma once
// The memory of a label printer as the preview sees it: graphics and fonts
// downloaded by ~DG and ~DY in one send and recalled by ^XG, ^IM and ^A@ in
// a later one. One store per printer port, kept for the session.
#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

namespace arven::labels {

class ZplObjectStore {
public:
    // `name` as the printer is given it ("R:LOGO.GRF", "LOGO"); the device
    // letter is dropped and `defaultExtension` added when there is none.
    static QString key(const QString& name, const QString& defaultExtension);

    // A 1-bit picture (index 1 is ink).
    void storeGraphic(const QString& name, const QImage& picture);
    QImage graphic(const QString& name) const;  // null when absent

    // A TrueType font; false when Qt cannot read it.
    bool storeFont(const QString& name, const QByteArray& ttf);
    QString fontFamily(const QString& name) const;  // empty when absent

    QStringList names() const;
    void clear();

    // The bytes the graphics and fonts take, all of them or one (by key).
    qint64 bytes() const;
    qint64 bytesOf(const QString& key) const;

private:
    QMap<QString, QImage> graphics_;
    QMap<QString, QString> fonts_;
    QMap<QString, qint64> fontBytes_;
};

// The store of the printer on `port` (names compared in upper case).
ZplObjectStore& printerStore(const QString& port);

}  // namespace arven::labels
