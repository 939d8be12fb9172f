#pragma once
// Oracle's conversions between numbers, dates and text: TO_CHAR with number
// and date format models, TO_DATE, TO_NUMBER and the canonical text of a
// number. Errors are EDatabaseError with Oracle's message.
#include <QDateTime>
#include <QString>

namespace arven::sql::ora {

// The text Oracle gives a number without a format: 2.5 -> "2.5", 0.5 -> ".5",
// -0.5 -> "-.5", 2.0 -> "2", 1e20 -> "100000000000000000000".
QString numberText(double d);
QString numberText(qint64 i);

// Decimal and group characters of an NLS_NUMERIC_CHARACTERS setting (",." or
// a third TO_CHAR argument such as "NLS_NUMERIC_CHARACTERS=',.'").
struct NumericChars {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
};
NumericChars parseNumericChars(const QString& setting, NumericChars fallback = {});

// TO_CHAR(number, fmt): elements 9 0 . , D G FM S MI PR $ B; '#'s on overflow.
QString formatNumber(double value, const QString& fmt, NumericChars nls);

// TO_CHAR(date, fmt): YYYY YYY YY Y RRRR RR MM MON MONTH DD DDD D DY DAY
// HH HH12 HH24 MI SS SSSSS AM PM Q IW WW FM, punctuation and "quoted text".
QString formatDate(const QDateTime& dt, const QString& fmt, bool portuguese = false);

// TO_DATE(text, fmt); `now` gives the default year and month as Oracle does.
QDateTime parseDate(const QString& text, const QString& fmt, const QDateTime& now, bool portuguese = false);

// TO_NUMBER(text [, fmt]); false when the text is not a number.
bool parseNumber(const QString& text, const QString& fmt, NumericChars nls, double& out);

}  // namespace arven::sql::ora
