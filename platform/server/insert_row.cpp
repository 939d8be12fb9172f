/*
 * Builds one INSERT from name/value pairs: each name becomes both a column and a ":name"
 * placeholder, and the same pairs are bound as parameters, so the values never enter the SQL text.
 */
#include "platform/server/insert_row.h"

#include <QStringList>

namespace arven::server {

void insertRow(data::Connection& c, const QString& table, data::NamedValues values)
{
    QStringList cols, marks;
    for (const auto& value : values) {
        cols << QString::fromLatin1(value.first);
        marks << QStringLiteral(":") + QString::fromLatin1(value.first);
    }
    c.execSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              data::paramsOf(values));
}

}  // namespace arven::server
