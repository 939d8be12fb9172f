// Dates as the SQLite files hold them: texts "YYYY-MM-DD HH:MM:SS" (or
// "YYYY-MM-DD"), which sort and compare as the dates do.
#include "platform/sqlite/sqlite_conn.h"

#include <cstdio>

namespace arven::sql {

// Writes zero-padded fields, so a year below 1000 still takes four digits and text order stays
// date order; milliseconds are not written.
QByteArray dateToText(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return QByteArray(buf, 19);
}

namespace {
// Returns -1 for anything that is not an ASCII digit.
inline int dig(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
// Reads exactly n digits; out is left untouched when any of them fails.
bool num(const char* s, int n, int& out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = dig(s[i]);
        if (d < 0) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}
}  // namespace

// Checks only the shape: "99" as a month passes here and is turned away later by textToDate's
// validity test.
bool looksLikeDate(const char* s, int len)
{
    if (len != 19 && len != 10) return false;
    if (s[4] != '-' || s[7] != '-') return false;
    if (len == 19 && (s[10] != ' ' || s[13] != ':' || s[16] != ':')) return false;
    int x;
    return num(s, 4, x) && num(s + 5, 2, x) && num(s + 8, 2, x)
        && (len == 10 || (num(s + 11, 2, x) && num(s + 14, 2, x) && num(s + 17, 2, x)));
}

// A date-only text gets midnight; a wrong shape or an impossible date or time gives a null
// QDateTime.
QDateTime textToDate(const char* s, int len)
{
    if (!looksLikeDate(s, len)) return {};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The results are not checked because looksLikeDate has already proved every digit.
    num(s, 4, y);
    num(s + 5, 2, mo);
    num(s + 8, 2, d);
    if (len == 19) {
        num(s + 11, 2, h);
        num(s + 14, 2, mi);
        num(s + 17, 2, se);
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    // Month 13, day 31 of a 30-day month or hour 24 make one of these invalid.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

}  // namespace arven::sql
