// Oracle format models (see ora_format.h).
#include "platform/sql/ora_format.h"

#include "platform/data/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arven::sql::ora {

namespace {

// Every failure in this file raises EDatabaseError with a message that starts with the Oracle
// error code, so callers see the same text as an ORA error.
[[noreturn]] void err(const QString& msg) { throw EDatabaseError(msg); }

// A number as decimal digits: value = 0.digits * 10^point (digits without
// leading zeros; empty for zero).
struct Decimal {
    // Set only for non-zero finite values; zero, NaN and infinity all come back as an empty,
    // non-negative Decimal.
    bool negative = false;
    QString digits;
    int point = 0;
};

// Splits the magnitude into significant digits and an exponent through printf's "%.14e", so at
// most 15 significant digits survive. Example: 123.45 prints as "1.23450000000000e+02", the
// mantissa becomes "12345" once its trailing zeros are dropped, and point is 2 + 1 = 3, giving
// 0.12345 * 10^3.
Decimal toDecimal(double d)
{
    Decimal r;
    if (d == 0 || !std::isfinite(d)) return r;
    r.negative = d < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
    // "d.dddddddddddddde+XX"
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(QLatin1Char('e'));
    QString mant = s.left(e);
    mant.remove(QLatin1Char('.'));
    // The printed exponent counts from the first digit, while point counts from before it, hence
    // the + 1 below.
    const int exp = s.mid(e + 1).toInt();
    while (mant.size() > 1 && mant.endsWith(QLatin1Char('0'))) mant.chop(1);
    r.digits = mant;
    r.point = exp + 1;
    if (r.digits == QLatin1String("0")) r.digits.clear();
    return r;
}

// Rounds half away from zero to `frac` decimals; returns integer and fraction digit strings.
void roundDecimal(const Decimal& d, int frac, QString& intDigits, QString& fracDigits)
{
    // all digits of the number with `frac` decimals, before rounding
    QString all;  // integer part followed by frac+1 decimals
    // Integer positions are the first `point` digits, padded with zeros when the digits run out. A
    // point of zero or less leaves no integer part at all.
    const int intLen = std::max(0, d.point);
    for (int i = 0; i < intLen; ++i) all += i < d.digits.size() ? d.digits[i] : QLatin1Char('0');
    // One decimal beyond `frac` is collected to decide the rounding. A negative index falls among
    // the zeros between the decimal point and the first digit, as in 0.005 (digits "5", point -2),
    // which yields "005" for frac 2.
    for (int i = 0; i < frac + 1; ++i) {
        const int idx = d.point + i;  // index into digits of the (i+1)-th decimal
        all += (idx >= 0 && idx < d.digits.size()) ? d.digits[idx] : QLatin1Char('0');
    }
    // Only that extra digit decides the rounding, and the sign is never consulted, so rounding is
    // symmetric around zero.
    const bool up = all.back() >= QLatin1Char('5');
    all.chop(1);
    if (up) {
        int i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        // A carry out of every position adds a new leading digit. Example: 9.96 at one decimal
        // builds "996", rounds "99" up to "100", and splits it into "10" and "0".
        if (i < 0) all.prepend(QLatin1Char('1'));
    }
    // intDigits may come out empty when the integer part is zero. With 0.005 at two decimals, "01"
    // splits into "" and "01".
    intDigits = all.left(all.size() - frac);
    fracDigits = all.right(frac);
    int z = 0;
    while (z < intDigits.size() && intDigits[z] == QLatin1Char('0')) ++z;
    intDigits = intDigits.mid(z);
}

// Indexed 1 to 12 by month and 1 to 7 by QDate::dayOfWeek, where Monday is 1. Abbreviations are
// simply the first three letters of the full name.
const char* const kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kMonthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                 "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kDaysEn[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
const char* const kDaysPt[] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                               "SEXTA-FEIRA",   "SÁBADO",      "DOMINGO"};

QString monthName(int m, bool pt) { return QString::fromUtf8(pt ? kMonthsPt[m - 1] : kMonthsEn[m - 1]); }
QString monthAbbr(int m, bool pt) { return monthName(m, pt).left(3); }
QString dayName(int dow, bool pt) { return QString::fromUtf8(pt ? kDaysPt[dow - 1] : kDaysEn[dow - 1]); }
QString dayAbbr(int dow, bool pt) { return dayName(dow, pt).left(3); }

// The case of a name element follows the format's spelling: MON, Mon, mon.
QString applyCase(const QString& name, const QString& spelled)
{
    // Two upper-case letters give all capitals and a leading capital alone gives a capitalised
    // name. Anything else, including a spelling that starts with a lower-case letter, gives lower
    // case.
    if (spelled.size() >= 2 && spelled[0].isUpper() && spelled[1].isUpper()) return name.toUpper();
    if (!spelled.isEmpty() && spelled[0].isUpper()) return name.left(1).toUpper() + name.mid(1).toLower();
    return name.toLower();
}

// Date format elements, longest first.
const char* const kDateElements[] = {"SYYYY", "SSSSS", "MONTH", "YYYY", "RRRR", "HH24", "HH12", "A.M.", "P.M.",
                                     "YYY",   "MON",   "DDD",   "DAY",  "YY",   "RR",   "MM",   "DD",   "DY",
                                     "HH",    "MI",    "SS",    "AM",   "PM",   "IW",   "WW",   "FM",   "FX",
                                     "Y",     "D",     "Q",     "J"};

// Either a recognised element or literal text, never both. The parser fills exactly one of element
// and literal.
struct DateElement {
    QString element;  // upper case element, or empty for literal text
    QString spelled;  // as written
    QString literal;
};

// Scans left to right. Quoted text becomes one literal, and each character that is not a letter
// becomes a literal of its own. Letters must start one of kDateElements, compared
// case-insensitively; the first entry that matches wins, which is why longer elements (MONTH,
// HH24, SSSSS) come before their prefixes. An unknown letter or an unclosed quote raises
// ORA-01821.
std::vector<DateElement> parseDateFormat(const QString& fmt)
{
    std::vector<DateElement> out;
    const QString up = fmt.toUpper();
    int i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"')) {
            const int e = fmt.indexOf(QLatin1Char('"'), i + 1);
            if (e < 0) err(QStringLiteral("ORA-01821: date format not recognized (%1)").arg(fmt));
            out.push_back({{}, {}, fmt.mid(i + 1, e - i - 1)});
            i = e + 1;
            continue;
        }
        if (!c.isLetter()) {
            out.push_back({{}, {}, QString(c)});
            ++i;
            continue;
        }
        bool matched = false;
        for (const char* el : kDateElements) {
            const int len = static_cast<int>(qstrlen(el));
            // `up` is indexed with the positions of `fmt`, while the element's own spelling is
            // taken from `fmt` so applyCase can follow it.
            if (up.mid(i, len) == QLatin1String(el)) {
                out.push_back({QString::fromLatin1(el), fmt.mid(i, len), {}});
                i += len;
                matched = true;
                break;
            }
        }
        if (!matched) err(QStringLiteral("ORA-01821: date format not recognized (%1)").arg(fmt));
    }
    return out;
}

// Left zero-pads to `width` unless FM is on. A value already as wide or wider is returned whole,
// so a five-digit year stays five digits.
QString pad(int v, int width, bool fm)
{
    const QString s = QString::number(v);
    if (fm || s.size() >= width) return s;
    return QString(width - s.size(), QLatin1Char('0')) + s;
}

// QDate::weekNumber gives the ISO 8601 week; the ISO year it reports is dropped.
int isoWeek(const QDate& d)
{
    int year = 0;
    return d.weekNumber(&year);
}

}  // namespace

QString numberText(qint64 i) { return QString::number(i); }

// Renders a double the way Oracle prints NUMBER text. Integral values below 1e15 print as plain
// integers. Others go through toDecimal: scientific form when the exponent is far out, otherwise a
// fixed-point form with no leading zero before the point.
QString numberText(double d)
{
    if (std::isnan(d)) return QStringLiteral("Nan");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (d == 0) return QStringLiteral("0");
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) return QString::number(static_cast<qint64>(d));
    const Decimal x = toDecimal(d);
    if (x.digits.isEmpty()) return QStringLiteral("0");
    QString s;
    // Example: 1.5e50 has digits "15" and point 51, printing "1.5E+50". The exponent always has at
    // least two digits.
    if (x.point > 40 || x.point < -129) {
        // scientific, as Oracle does for very large or small numbers
        s = x.digits.left(1);
        if (x.digits.size() > 1) s += QLatin1Char('.') + x.digits.mid(1);
        const int e = x.point - 1;
        s += QStringLiteral("E%1%2").arg(e < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(e), 2, 10, QLatin1Char('0'));
    } else if (x.point <= 0) {
        // Example: 0.00123 has digits "123" and point -2, printing ".00123".
        s = QLatin1Char('.') + QString(-x.point, QLatin1Char('0')) + x.digits;
    } else if (x.point >= x.digits.size()) {
        // All digits lie before the point, so zeros are appended. This is reached for integral
        // values of 1e15 or more.
        s = x.digits + QString(x.point - x.digits.size(), QLatin1Char('0'));
    } else {
        s = x.digits.left(x.point) + QLatin1Char('.') + x.digits.mid(x.point);
    }
    return x.negative ? QLatin1Char('-') + s : s;
}

// Accepts either the full "NLS_NUMERIC_CHARACTERS = ',.'" form or the bare two characters ",.".
// The first character becomes the decimal mark and the second the group mark; any further
// characters are ignored.
NumericChars parseNumericChars(const QString& setting, NumericChars fallback)
{
    QString s = setting.trimmed();
    const int k = s.indexOf(QLatin1String("NLS_NUMERIC_CHARACTERS"), 0, Qt::CaseInsensitive);
    if (k >= 0) {
        // 22 is the length of "NLS_NUMERIC_CHARACTERS". The value may be quoted, and an unclosed
        // quote takes the rest of the text.
        s = s.mid(k + 22).trimmed();
        if (!s.startsWith(QLatin1Char('='))) err(QStringLiteral("ORA-12702: invalid NLS parameter string used in SQL function"));
        s = s.mid(1).trimmed();
        if (s.startsWith(QLatin1Char('\''))) {
            const int e = s.indexOf(QLatin1Char('\''), 1);
            s = e < 0 ? s.mid(1) : s.mid(1, e - 1);
        }
    } else if (s.contains(QLatin1Char('='))) {
        // A setting for some other NLS parameter leaves the fallback characters unchanged rather
        // than failing.
        return fallback;  // another NLS parameter: nothing for numbers
    }
    if (s.size() < 2) err(QStringLiteral("ORA-12702: invalid NLS parameter string used in SQL function"));
    NumericChars r;
    r.decimal = s[0];
    r.group = s[1];
    // The two marks must differ and neither may be a digit; otherwise ORA-12702.
    if (r.decimal == r.group || r.decimal.isDigit() || r.group.isDigit())
        err(QStringLiteral("ORA-12702: invalid NLS parameter string used in SQL function"));
    return r;
}

// Applies an Oracle number format model. The prefixes FM, S, $ and B are stripped first, then a
// suffix MI, PR or trailing S. The remaining digit model is validated, the value is rounded to its
// decimals, and the integer part is filled right to left. Finally the currency sign and the sign
// decoration are placed.
QString formatNumber(double value, const QString& fmtIn, NumericChars nls)
{
    QString f = fmtIn.toUpper();
    bool fm = false, sLead = false, sTrail = false, mi = false, pr = false, dollar = false, blankZero = false;
    bool changed = true;
    // Repeats until no prefix matches, so FM, S, $ and B may come in any order, such as "FMS$9" or
    // "$FM9".
    while (changed) {
        changed = false;
        if (f.startsWith(QLatin1String("FM"))) { fm = true; f.remove(0, 2); changed = true; }
        else if (f.startsWith(QLatin1Char('S'))) { sLead = true; f.remove(0, 1); changed = true; }
        else if (f.startsWith(QLatin1Char('$'))) { dollar = true; f.remove(0, 1); changed = true; }
        else if (f.startsWith(QLatin1Char('B'))) { blankZero = true; f.remove(0, 1); changed = true; }
    }
    // Only one sign suffix is taken. A trailing S counts only when S was not already used as a
    // prefix.
    if (f.endsWith(QLatin1String("MI"))) { mi = true; f.chop(2); }
    else if (f.endsWith(QLatin1String("PR"))) { pr = true; f.chop(2); }
    else if (f.endsWith(QLatin1Char('S')) && !sLead) { sTrail = true; f.chop(1); }
    // the format's printed width (without FM), plus the sign position
    const int width = f.size() + (dollar ? 1 : 0) + (mi || sLead || sTrail ? 1 : 0) + (pr ? 2 : 0);

    // The digit model may hold a single decimal marker ('.' or D), plus 9, 0, ',' and G, and one $
    // anywhere. Group marks after the decimal marker are rejected, so fracFmt contains only 9 and
    // 0.
    int decAt = -1;
    QChar decChar;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (decAt >= 0) err(QStringLiteral("ORA-01481: invalid number format model (%1)").arg(fmtIn));
            decAt = i;
            decChar = c == QLatin1Char('D') ? nls.decimal : QLatin1Char('.');
        } else if (c == QLatin1Char('$') && !dollar) {
            dollar = true;
            f.remove(i, 1);
            --i;
        } else if (!(c == QLatin1Char('9') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('G'))) {
            err(QStringLiteral("ORA-01481: invalid number format model (%1)").arg(fmtIn));
        } else if (decAt >= 0 && (c == QLatin1Char(',') || c == QLatin1Char('G'))) {
            err(QStringLiteral("ORA-01481: invalid number format model (%1)").arg(fmtIn));
        }
    }
    const QString intFmt = decAt >= 0 ? f.left(decAt) : f;
    const QString fracFmt = decAt >= 0 ? f.mid(decAt + 1) : QString();
    // nInt counts the integer digit positions. firstZero is the index, among those positions, of
    // the first '0'; from there rightwards unfilled positions print '0' instead of a blank. When
    // the model has no '0', firstZero is nInt.
    int nInt = 0;
    int firstZero = -1;
    for (QChar c : intFmt) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (c == QLatin1Char('0') && firstZero < 0) firstZero = nInt;
            ++nInt;
        }
    }
    if (firstZero < 0) firstZero = nInt;
    const int nFrac = fracFmt.size();

    // Overflow and non-finite values print as '#' repeated over the full width plus the sign
    // position. Example: 1234 with '999' gives "####".
    if (!std::isfinite(value)) return QString(width + 1, QLatin1Char('#'));
    QString intDigits, fracDigits;
    const Decimal dec = toDecimal(value);
    roundDecimal(dec, nFrac, intDigits, fracDigits);
    bool fracZero = true;
    for (QChar c : fracDigits)
        if (c != QLatin1Char('0')) fracZero = false;
    const bool isZero = intDigits.isEmpty() && fracZero;
    // A value that rounds to zero loses its sign, so -0.001 with '9.99' prints no minus.
    const bool negative = dec.negative && !isZero;
    if (intDigits.size() > nInt) return QString(width + 1, QLatin1Char('#'));
    // B blanks a zero result: the full width in spaces, or an empty string under FM.
    if (blankZero && isZero) return fm ? QString() : QString(width + 1, QLatin1Char(' '));
    // With no decimals and no '0' in the model, zero would otherwise print as blanks only.
    // Example: 0 with '999' prints "   0".
    if (intDigits.isEmpty() && nFrac == 0 && nInt > 0 && firstZero >= nInt) intDigits = QStringLiteral("0");

    // integer part, right to left
    QString intOut;
    {
        // Walks the integer model from the right, placing the rounded digits from the right.
        // Example: 5 with '9099' fills "5", then '0', '0' at positions 2 and 1, then a blank at
        // position 0 (left of firstZero), giving " 005".
        int k = nInt;  // digit positions left to fill, counted from the right
        int di = intDigits.size() - 1;
        QString rev;
        for (int i = intFmt.size() - 1; i >= 0; --i) {
            const QChar c = intFmt[i];
            if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
                --k;  // k is now this position's index from the left
                if (di >= 0) rev += intDigits[di--];
                else rev += k >= firstZero ? QLatin1Char('0') : QLatin1Char(' ');
            } else {
                // G prints the NLS group mark; ',' always prints a comma.
                rev += c == QLatin1Char('G') ? nls.group : QLatin1Char(',');
            }
        }
        std::reverse(rev.begin(), rev.end());
        // a group separator with nothing printed to its left is a blank
        bool printed = false;
        // rev has one character per model character, so intFmt[i] tells what rev[i] is. Example: 5
        // with '9,999' becomes "    5", not "   ,5".
        for (int i = 0; i < rev.size(); ++i) {
            const bool digitPos = intFmt[i] == QLatin1Char('9') || intFmt[i] == QLatin1Char('0');
            if (digitPos) {
                if (rev[i] != QLatin1Char(' ')) printed = true;
            } else if (!printed) {
                rev[i] = QLatin1Char(' ');
            }
        }
        intOut = rev;
    }
    QString fracOut = fracDigits;
    // FM drops trailing fractional zeros, but only at '9' positions: 1.5 gives "1.5" with 'FM9.99'
    // and "1.50" with 'FM9.90'.
    if (fm) {
        int i = fracOut.size() - 1;
        while (i >= 0 && fracFmt[i] == QLatin1Char('9') && fracOut[i] == QLatin1Char('0')) --i;
        fracOut = fracOut.left(i + 1);
    }
    QString body = intOut;
    if (decAt >= 0) body += decChar + fracOut;
    auto firstNonBlank = [](const QString& s) {
        int i = 0;
        while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
        return i;
    };
    // The $ goes immediately before the first printed character, after any leading blanks.
    if (dollar) {
        const int i = firstNonBlank(body);
        body.insert(i, QLatin1Char('$'));
    }
    QString out;
    // $ is already in place here, so a leading S sign lands before it, as in "-$5".
    if (sLead) {
        const int i = firstNonBlank(body);
        body.insert(i, negative ? QLatin1Char('-') : QLatin1Char('+'));
        out = body;
    } else if (sTrail) {
        out = body + (negative ? QLatin1Char('-') : QLatin1Char('+'));
    } else if (mi) {
        out = body + (negative ? QLatin1Char('-') : QLatin1Char(' '));
    } else if (pr) {
        out = negative ? QLatin1Char('<') + body + QLatin1Char('>') : QLatin1Char(' ') + body + QLatin1Char(' ');
    } else {
        // The default sign position is a leading blank. A minus replaces the blank right before
        // the first printed character, so padding stays to its left.
        out = QLatin1Char(' ') + body;
        if (negative) {
            const int i = firstNonBlank(out);
            out[i - 1] = QLatin1Char('-');
        }
    }
    // FM removes the padding blanks on both sides, including the sign position.
    if (fm) out = out.trimmed();
    return out;
}

// Writes each parsed element of the format in turn; literals are copied as they are. pt selects
// the Portuguese month and day names instead of the English ones.
QString formatDate(const QDateTime& dt, const QString& fmt, bool pt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool fm = false;
    for (const DateElement& e : parseDateFormat(fmt)) {
        if (e.element.isEmpty()) {
            out += e.literal;
            continue;
        }
        const QString& x = e.element;
        // Each FM toggles fill mode, so a second FM turns padding back on for the elements after
        // it. FX has no effect on output.
        if (x == QLatin1String("FM")) { fm = !fm; continue; }
        if (x == QLatin1String("FX")) continue;
        // SYYYY prints the same four digits as YYYY, with no sign.
        if (x == QLatin1String("YYYY") || x == QLatin1String("RRRR") || x == QLatin1String("SYYYY")) out += pad(d.year(), 4, fm);
        else if (x == QLatin1String("YYY")) out += pad(d.year() % 1000, 3, fm);
        else if (x == QLatin1String("YY") || x == QLatin1String("RR")) out += pad(d.year() % 100, 2, fm);
        else if (x == QLatin1String("Y")) out += QString::number(d.year() % 10);
        else if (x == QLatin1String("MM")) out += pad(d.month(), 2, fm);
        else if (x == QLatin1String("MON")) out += applyCase(monthAbbr(d.month(), pt), e.spelled);
        else if (x == QLatin1String("MONTH")) {
            QString n = applyCase(monthName(d.month(), pt), e.spelled);
            // Without FM, month names are blank-padded to 9 characters and day names to 9
            // (English) or 13 (Portuguese), so the columns line up.
            if (!fm) n = n.leftJustified(9, QLatin1Char(' '));
            out += n;
        } else if (x == QLatin1String("DD")) out += pad(d.day(), 2, fm);
        else if (x == QLatin1String("DDD")) out += pad(d.dayOfYear(), 3, fm);
        else if (x == QLatin1String("D")) out += QString::number(d.dayOfWeek() % 7 + 1);  // Sunday = 1
        else if (x == QLatin1String("DY")) out += applyCase(dayAbbr(d.dayOfWeek(), pt), e.spelled);
        else if (x == QLatin1String("DAY")) {
            QString n = applyCase(dayName(d.dayOfWeek(), pt), e.spelled);
            if (!fm) n = n.leftJustified(pt ? 13 : 9, QLatin1Char(' '));
            out += n;
        } else if (x == QLatin1String("HH24")) out += pad(t.hour(), 2, fm);
        else if (x == QLatin1String("HH") || x == QLatin1String("HH12")) {
            // HH and HH12 map hour 0 to 12 and 13 to 1. The D element renumbers QDate's
            // Monday-first week so Sunday is 1.
            int h = t.hour() % 12;
            if (h == 0) h = 12;
            out += pad(h, 2, fm);
        } else if (x == QLatin1String("MI")) out += pad(t.minute(), 2, fm);
        else if (x == QLatin1String("SS")) out += pad(t.second(), 2, fm);
        else if (x == QLatin1String("SSSSS")) out += pad(t.msecsSinceStartOfDay() / 1000, 5, fm);
        else if (x == QLatin1String("AM") || x == QLatin1String("PM")) out += applyCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.spelled);
        else if (x == QLatin1String("A.M.") || x == QLatin1String("P.M.")) out += applyCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), e.spelled);
        else if (x == QLatin1String("Q")) out += QString::number((d.month() - 1) / 3 + 1);
        else if (x == QLatin1String("IW")) out += pad(isoWeek(d), 2, fm);
        else if (x == QLatin1String("WW")) out += pad((d.dayOfYear() - 1) / 7 + 1, 2, fm);
        else if (x == QLatin1String("J")) out += QString::number(d.toJulianDay());
    }
    return out;
}

// Reads `text` element by element against `fmt`. Fields the format omits default to the year and
// month of `now`, day 1 and midnight. After the scan, 12-hour values are converted and every field
// is range-checked, raising the matching ORA error.
QDateTime parseDate(const QString& text, const QString& fmt, const QDateTime& now, bool pt)
{
    int year = now.date().year(), month = now.date().month(), day = 1;
    int hour = 0, minute = 0, second = 0;
    bool pm = false, hasMeridian = false, h12 = false;
    int i = 0;
    const int n = text.size();
    auto bad = [&](const QString& why) -> void {
        err(QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected (%1: '%2')")
                .arg(why, text));
    };
    // Skips blanks, then reads at most maxDigits digits and returns how many it read. At least one
    // digit is required. A sign is accepted only for fields of four or more digits (years, SSSSS,
    // J).
    auto readInt = [&](int maxDigits, int& out) {
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        bool neg = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')) && maxDigits >= 4) {
            neg = text[i] == QLatin1Char('-');
            ++i;
        }
        int v = 0, k = 0;
        while (i < n && k < maxDigits && text[i].isDigit()) {
            v = v * 10 + text[i].digitValue();
            ++i;
            ++k;
        }
        if (k == 0) bad(QStringLiteral("digits expected"));
        out = neg ? -v : v;
        return k;
    };
    // Tries the session language first, then the other. For MON and DY only three-letter
    // abbreviations are tried. For MONTH and DAY full names are tried before abbreviations, so
    // "MAR" and "MARÇO" both match MONTH. Returns the 1-based index and advances past the name.
    auto readName = [&](bool abbr, bool months) -> int {
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        const QString rest = text.mid(i).toUpper();
        for (int lang = 0; lang < 2; ++lang) {
            const bool p = lang == 0 ? pt : !pt;
            const int count = months ? 12 : 7;
            // full names first, so that MONTH accepts both
            for (int full = abbr ? 0 : 1; full >= 0; --full) {
                for (int k = 1; k <= count; ++k) {
                    QString nm = months ? monthName(k, p) : dayName(k, p);
                    if (!full) nm = nm.left(3);
                    if (rest.startsWith(nm)) {
                        i += nm.size();
                        return k;
                    }
                }
            }
        }
        err(QStringLiteral("ORA-01843: not a valid month ('%1')").arg(text));
    };
    bool fxDummy = false;
    Q_UNUSED(fxDummy);
    for (const DateElement& e : parseDateFormat(fmt)) {
        if (e.element.isEmpty()) {
            // punctuation and blanks match any run of them in the text
            for (QChar c : e.literal) {
                // Letters and digits in a literal must appear as they are, ignoring case. Any
                // punctuation or blank in the format skips a run of zero or more non-alphanumeric
                // characters, so "DD-MM-YYYY" accepts "01/02/2024", "01 02 2024" and "01022024".
                if (c.isLetterOrNumber()) {
                    if (i < n && text[i].toUpper() == c.toUpper()) ++i;
                    else bad(QStringLiteral("literal '%1' expected").arg(e.literal));
                } else {
                    while (i < n && !text[i].isLetterOrNumber()) ++i;
                }
            }
            continue;
        }
        const QString& x = e.element;
        if (x == QLatin1String("FM") || x == QLatin1String("FX")) continue;
        int v = 0;
        if (x == QLatin1String("YYYY") || x == QLatin1String("SYYYY")) { readInt(4, year); }
        else if (x == QLatin1String("RRRR")) {
            // RR and RRRR read up to four digits. Two digits or fewer pick the century: "49" gives
            // 2049 and "50" gives 1950. Longer input is taken as the full year.
            const int k = readInt(4, v);
            year = k <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (x == QLatin1String("YYY")) { readInt(3, v); year = year / 1000 * 1000 + v; }
        else if (x == QLatin1String("YY")) { readInt(2, v); year = year / 100 * 100 + v; }
        else if (x == QLatin1String("RR")) {
            const int k = readInt(4, v);
            year = k <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (x == QLatin1String("Y")) { readInt(1, v); year = year / 10 * 10 + v; }
        else if (x == QLatin1String("MM")) { readInt(2, month); }
        else if (x == QLatin1String("MON")) { month = readName(true, true); }
        else if (x == QLatin1String("MONTH")) { month = readName(false, true); }
        else if (x == QLatin1String("DD")) { readInt(2, day); }
        else if (x == QLatin1String("DDD")) {
            // The day of year counts from January 1 of the year known at this point, so a year
            // element must precede DDD to affect it: 60 in 2024 is February 29.
            readInt(3, v);
            const QDate d = QDate(year, 1, 1).addDays(v - 1);
            month = d.month();
            day = d.day();
        } else if (x == QLatin1String("DY") || x == QLatin1String("DAY")) { readName(x == QLatin1String("DY"), false); }
        else if (x == QLatin1String("D")) { readInt(1, v); }
        else if (x == QLatin1String("HH24")) { readInt(2, hour); }
        else if (x == QLatin1String("HH") || x == QLatin1String("HH12")) { readInt(2, hour); h12 = true; }
        else if (x == QLatin1String("MI")) { readInt(2, minute); }
        else if (x == QLatin1String("SS")) { readInt(2, second); }
        else if (x == QLatin1String("SSSSS")) {
            // Seconds since midnight split into hour, minute and second: 3661 gives 01:01:01.
            // Values past 86399 fail the hour check below.
            readInt(5, v);
            hour = v / 3600;
            minute = v / 60 % 60;
            second = v % 60;
        } else if (x == QLatin1String("AM") || x == QLatin1String("PM") || x == QLatin1String("A.M.")
                   || x == QLatin1String("P.M.")) {
            while (i < n && text[i] == QLatin1Char(' ')) ++i;
            const QString rest = text.mid(i).toUpper();
            hasMeridian = true;
            // Either meridian spelling is accepted whatever element the format used; only the
            // leading P matters.
            if (rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("PM"))) {
                pm = rest.startsWith(QLatin1Char('P'));
                i += 2;
            } else if (rest.startsWith(QLatin1String("A.M.")) || rest.startsWith(QLatin1String("P.M."))) {
                pm = rest.startsWith(QLatin1Char('P'));
                i += 4;
            } else {
                err(QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required ('%1')").arg(text));
            }
        } else if (x == QLatin1String("J")) {
            readInt(7, v);
            const QDate d = QDate::fromJulianDay(v);
            year = d.year();
            month = d.month();
            day = d.day();
        } else {
            // IW, WW and Q can be formatted but not parsed.
            err(QStringLiteral("ORA-01820: format code cannot appear in date input format (%1)").arg(x));
        }
    }
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    // Trailing blanks are allowed, but any other leftover text is an error.
    if (i < n) err(QStringLiteral("ORA-01830: date format picture ends before converting entire input string ('%1')").arg(text));
    // A meridian or HH/HH12 makes the hour 12-hour: 12 AM becomes 0 and 12 PM stays 12. A meridian
    // with HH24 also applies this rule, so 13 PM is rejected.
    if (h12 || hasMeridian) {
        if (hour < 1 || hour > 12) err(QStringLiteral("ORA-01849: hour must be between 1 and 12"));
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
    }
    if (month < 1 || month > 12) err(QStringLiteral("ORA-01843: not a valid month"));
    if (year < 1 || year > 9999) err(QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    const QDate d(year, month, 1);
    // The day is checked against the real length of the parsed month, so February 30 or February
    // 29 in a common year fails.
    if (day < 1 || day > d.daysInMonth()) err(QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    if (hour > 23) err(QStringLiteral("ORA-01850: hour must be between 0 and 23"));
    if (minute > 59) err(QStringLiteral("ORA-01851: minutes must be between 0 and 59"));
    if (second > 59) err(QStringLiteral("ORA-01852: seconds must be between 0 and 59"));
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Returns false instead of raising when the text is not a number. Without a format, only '.' is a
// decimal mark and no group marks are allowed. The cleaned text must be an optional sign, ASCII
// digits with at most one point, and an optional exponent.
bool parseNumber(const QString& textIn, const QString& fmt, NumericChars nls, double& out)
{
    QString s = textIn.trimmed();
    if (s.isEmpty()) return false;
    QChar dec = QLatin1Char('.');
    QChar grp = QChar();
    // With a format, D and G switch to the NLS marks, and a ',' in the model allows commas as
    // group marks. $ is dropped, and a trailing minus (MI) or angle brackets (PR) become a leading
    // minus.
    if (!fmt.isEmpty()) {
        const QString f = fmt.toUpper();
        if (f.contains(QLatin1Char('D'))) dec = nls.decimal;
        if (f.contains(QLatin1Char('G'))) grp = nls.group;
        else if (f.contains(QLatin1Char(','))) grp = QLatin1Char(',');
        s.remove(QLatin1Char('$'));
        if (s.endsWith(QLatin1Char('-'))) s = QLatin1Char('-') + s.chopped(1);
        if (s.startsWith(QLatin1Char('<')) && s.endsWith(QLatin1Char('>'))) s = QLatin1Char('-') + s.mid(1, s.size() - 2);
        s = s.trimmed();
    }
    // Group marks are removed wherever they appear. Example: "1.234,5" with "9G999D9" and marks
    // ',' and '.' becomes "1234,5", then "1234.5" below.
    if (!grp.isNull()) s.remove(grp);
    // With a decimal mark other than '.', a literal '.' left in the text rejects it, since it
    // would otherwise be read as the point.
    if (dec != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.'))) return false;
        s.replace(dec, QLatin1Char('.'));
    }
    // digits, one point, optional sign and exponent; nothing else
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) digits = true;
        else if (c == QLatin1Char('.') && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
        bool expDigits = false;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    // Anything after the digits and the exponent makes the text invalid.
    if (i != s.size()) return false;
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

}  // namespace arven::sql::ora
