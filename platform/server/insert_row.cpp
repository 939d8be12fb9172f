#include "platform/server/insert_row.h"

#include <QStringList>

namespace arven::server {

void insertRow(data::Connection& c, const QString& table,
               std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QStringList cols, marks;
    data::Params p;
    for (const auto& [name, value] : values) {
        cols << QString::fromLatin1(name);
        marks << QStringLiteral(":") + QString::fromLatin1(name);
        p.add(QString::fromLatin1(name)).setValue(value);
    }
    c.execSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              p);
}

}  // namespace arven::server
