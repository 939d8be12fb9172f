#pragma once
// The host's connection parameter text: one "NAME=value" pair a line, lines
// ended by CR LF, CR or LF, names in any case, the value everything after the
// first equals sign. An absent name reads as empty.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace arven {

class ConnectionText {
public:
    // `text` is the 8-bit text as the host passes it (Windows-1252).
    static ConnectionText parse(const QByteArray& text);
    static ConnectionText parse(const QString& text);

    QString value(const QString& name) const { return values_.value(name.toUpper()); }

    QString serverName() const { return value(QStringLiteral("SERVER NAME")); }
    QString userName() const { return value(QStringLiteral("USER NAME")); }
    QString password() const { return value(QStringLiteral("PASSWORD")); }
    QString defaultCompany() const { return value(QStringLiteral("DEFAULT COMPANY")); }
    bool hasDefaultCompany() const { return !defaultCompany().isEmpty(); }

private:
    QHash<QString, QString> values_;  // first occurrence of a name wins
};

}  // namespace arven
