// The server side of the translated statements on PostgreSQL: one SQL
// function per ora_* function the translator calls, with Oracle's semantics
// (an empty text result is null; numbers and dates mix as Oracle mixes them),
// and "ORA$TEMP_TABLES", the global temporary tables each session makes its
// own copy of. Bump kVersion when the text changes: a connection that finds
// an older version installs this one, under an advisory lock so that two
// stations starting together do not collide.
#include "platform/pg/pg_runtime.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_conn.h"

#include <libpq-fe.h>

namespace arven::pg {

namespace {

// The runtime version this station requires. installRuntime reads the server's
// ora_runtime_version() and installs the script only when that number is lower. For example, a
// server reporting 4 against 5 gets the script, while a server reporting 5 or 6 is left alone. The
// same number is written into the ora_runtime_version function that the install creates last.
constexpr int kVersion = 5;

// The whole runtime as one script. Each object uses CREATE OR REPLACE, IF NOT EXISTS, or a DO
// block that checks pg_operator first, so running it again over an installed copy replaces the
// functions and does not duplicate the table or the operators. The UPPER/LOWER collation is chosen
// once, at install time, from the collations the server has then. Text functions wrap their result
// in NULLIF(..., '') so that an empty text comes back as null. For example, ora_substr('ABCDE',
// -2) starts at 5 + (-2) + 1 = 4 and returns 'DE', and a start of 0 counts as 1.
const char* const kRuntime = R"SQL(
CREATE TABLE IF NOT EXISTS "ORA$TEMP_TABLES" ("NAME" TEXT PRIMARY KEY, "DDL" TEXT NOT NULL);

CREATE OR REPLACE FUNCTION ora_raise(msg text) RETURNS text LANGUAGE plpgsql AS $f$
BEGIN RAISE EXCEPTION '%', msg; END $f$;
CREATE OR REPLACE FUNCTION ora_raise_number(msg text) RETURNS numeric LANGUAGE plpgsql AS $f$
BEGIN RAISE EXCEPTION '%', msg; END $f$;

-- Arithmetic: decimal division, dates plus days, date minus date in days.
CREATE OR REPLACE FUNCTION ora_div(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN b = 0 THEN ora_raise_number('ORA-01476: divisor is equal to zero') ELSE a / b END $f$;
CREATE OR REPLACE FUNCTION ora_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT a + b $f$;
CREATE OR REPLACE FUNCTION ora_add(a timestamp, b numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc('second', a + b * interval '1 day') $f$;
CREATE OR REPLACE FUNCTION ora_add(a numeric, b timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc('second', b + a * interval '1 day') $f$;
CREATE OR REPLACE FUNCTION ora_sub(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT a - b $f$;
CREATE OR REPLACE FUNCTION ora_sub(a timestamp, b numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc('second', a - b * interval '1 day') $f$;
CREATE OR REPLACE FUNCTION ora_sub(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT CAST(extract(epoch FROM a - b) AS numeric) / 86400 $f$;

-- Numbers
CREATE OR REPLACE FUNCTION ora_sign(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT sign(a) $f$;
CREATE OR REPLACE FUNCTION ora_ceil(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT ceil(a) $f$;
CREATE OR REPLACE FUNCTION ora_floor(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT floor(a) $f$;
CREATE OR REPLACE FUNCTION ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END $f$;
CREATE OR REPLACE FUNCTION ora_remainder(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT a - b * round(a / b) $f$;
CREATE OR REPLACE FUNCTION ora_power(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT power(a, b) $f$;
CREATE OR REPLACE FUNCTION ora_sqrt(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT sqrt(a) $f$;
CREATE OR REPLACE FUNCTION ora_exp(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT exp(a) $f$;
CREATE OR REPLACE FUNCTION ora_ln(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT ln(a) $f$;
CREATE OR REPLACE FUNCTION ora_log(b numeric, a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT log(b, a) $f$;
CREATE OR REPLACE FUNCTION ora_round(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT round(a) $f$;
CREATE OR REPLACE FUNCTION ora_round(a numeric, d numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT round(a, CAST(trunc(d) AS integer)) $f$;
CREATE OR REPLACE FUNCTION ora_trunc(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT trunc(a) $f$;
CREATE OR REPLACE FUNCTION ora_trunc(a numeric, d numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT trunc(a, CAST(trunc(d) AS integer)) $f$;

-- Dates: TRUNC and ROUND to the day or to a format's unit.
CREATE OR REPLACE FUNCTION ora_date_unit(fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE upper(fmt)
  WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year' WHEN 'RRRR' THEN 'year' WHEN 'RR' THEN 'year'
  WHEN 'Q' THEN 'quarter' WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
  WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day'
  WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'HH12' THEN 'hour' WHEN 'MI' THEN 'minute'
  ELSE CAST(ora_raise('ORA-01898: too many precision specifiers (' || fmt || ')') AS text) END $f$;
CREATE OR REPLACE FUNCTION ora_trunc(a timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT date_trunc('day', a) $f$;
CREATE OR REPLACE FUNCTION ora_trunc(a timestamp, fmt text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc(ora_date_unit(fmt), a) $f$;
CREATE OR REPLACE FUNCTION ora_round(a timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc('day', a + interval '12 hours') $f$;
CREATE OR REPLACE FUNCTION ora_greatest(VARIADIC a anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN array_position(a, NULL) IS NOT NULL THEN NULL ELSE (SELECT max(x) FROM unnest(a) AS x) END $f$;
CREATE OR REPLACE FUNCTION ora_least(VARIADIC a anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN array_position(a, NULL) IS NOT NULL THEN NULL ELSE (SELECT min(x) FROM unnest(a) AS x) END $f$;

-- Texts: an empty result is null, as on Oracle.
-- UPPER and LOWER fold every letter, accented ones too, whatever character
-- locale the plant's database was made with (under "C" upper('ção') would
-- stay 'çãO'): through the C.utf8 collation, one letter to one letter, where
-- the server has it.
DO $d$
DECLARE c text := CASE WHEN EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'C.utf8') THEN ' COLLATE "C.utf8"' ELSE '' END;
BEGIN
  EXECUTE 'CREATE OR REPLACE FUNCTION ora_upper(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT upper(s' || c || ') $f$';
  EXECUTE 'CREATE OR REPLACE FUNCTION ora_lower(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT lower(s' || c || ') $f$';
END
$d$;
CREATE OR REPLACE FUNCTION ora_upper(s numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT ora_to_char(s) $f$;
CREATE OR REPLACE FUNCTION ora_lower(s numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT ora_to_char(s) $f$;
CREATE OR REPLACE FUNCTION ora_initcap(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT initcap(s) $f$;
CREATE OR REPLACE FUNCTION ora_substr(s text, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN p < 0 AND -trunc(p) > length(s) THEN NULL
  ELSE NULLIF(substr(s, CASE WHEN trunc(p) = 0 THEN 1 WHEN p < 0 THEN length(s) + CAST(trunc(p) AS integer) + 1
                             ELSE CAST(trunc(p) AS integer) END), '') END $f$;
CREATE OR REPLACE FUNCTION ora_substr(s text, p numeric, n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN n < 1 OR (p < 0 AND -trunc(p) > length(s)) THEN NULL
  ELSE NULLIF(substr(s, CASE WHEN trunc(p) = 0 THEN 1 WHEN p < 0 THEN length(s) + CAST(trunc(p) AS integer) + 1
                             ELSE CAST(trunc(p) AS integer) END, CAST(trunc(n) AS integer)), '') END $f$;
CREATE OR REPLACE FUNCTION ora_substr(s numeric, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_substr(ora_to_char(s), p) $f$;
CREATE OR REPLACE FUNCTION ora_substr(s numeric, p numeric, n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_substr(ora_to_char(s), p, n) $f$;
CREATE OR REPLACE FUNCTION ora_instr(s text, sub text, p numeric DEFAULT 1, occ numeric DEFAULT 1) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  pos integer; found integer := 0; i integer; len integer;
BEGIN
  IF s IS NULL OR sub IS NULL OR p IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  IF occ < 1 THEN RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', occ; END IF;
  len := length(s);
  IF p > 0 THEN
    i := CAST(trunc(p) AS integer);
    WHILE i <= len - length(sub) + 1 LOOP
      IF substr(s, i, length(sub)) = sub THEN found := found + 1; IF found = occ THEN RETURN i; END IF; END IF;
      i := i + 1;
    END LOOP;
  ELSIF p < 0 THEN
    i := len + CAST(trunc(p) AS integer) + 1;
    IF i > len - length(sub) + 1 THEN i := len - length(sub) + 1; END IF;
    WHILE i >= 1 LOOP
      IF substr(s, i, length(sub)) = sub THEN found := found + 1; IF found = occ THEN RETURN i; END IF; END IF;
      i := i - 1;
    END LOOP;
  END IF;
  RETURN 0;
END $f$;
CREATE OR REPLACE FUNCTION ora_length(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT length(s) $f$;
CREATE OR REPLACE FUNCTION ora_length(s numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT length(ora_to_char(s)) $f$;
CREATE OR REPLACE FUNCTION ora_lengthb(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT octet_length(s) $f$;
CREATE OR REPLACE FUNCTION ora_lpad(s text, n numeric, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(lpad(s, CAST(trunc(n) AS integer), c), '') END $f$;
CREATE OR REPLACE FUNCTION ora_lpad(s numeric, n numeric, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_lpad(ora_to_char(s), n, c) $f$;
CREATE OR REPLACE FUNCTION ora_rpad(s text, n numeric, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(rpad(s, CAST(trunc(n) AS integer), c), '') END $f$;
CREATE OR REPLACE FUNCTION ora_rpad(s numeric, n numeric, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_rpad(ora_to_char(s), n, c) $f$;
CREATE OR REPLACE FUNCTION ora_ltrim(s text, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT NULLIF(ltrim(s, c), '') $f$;
CREATE OR REPLACE FUNCTION ora_rtrim(s text, c text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT NULLIF(rtrim(s, c), '') $f$;
CREATE OR REPLACE FUNCTION ora_trim(s text, m text, c text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT NULLIF(CASE m WHEN 'L' THEN ltrim(s, c) WHEN 'T' THEN rtrim(s, c) ELSE btrim(s, c) END, '') $f$;
CREATE OR REPLACE FUNCTION ora_replace(s text, f text, t text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT NULLIF(CASE WHEN f IS NULL THEN s ELSE replace(s, f, coalesce(t, '')) END, '') $f$;
CREATE OR REPLACE FUNCTION ora_translate(s text, f text, t text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT NULLIF(translate(s, f, t), '') $f$;
CREATE OR REPLACE FUNCTION ora_chr(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT chr(CAST(n AS integer)) $f$;
CREATE OR REPLACE FUNCTION ora_ascii(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT ascii(s) $f$;

-- Conversions. A date without a format model shows in the session's
-- NLS_DATE_FORMAT (ALTER SESSION), DD/MM/YYYY HH24:MI:SS by default.
CREATE OR REPLACE FUNCTION ora_date_format() RETURNS text LANGUAGE sql STABLE AS $f$
SELECT coalesce(NULLIF(current_setting('arven.nls_date_format', true), ''), 'DD/MM/YYYY HH24:MI:SS') $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT regexp_replace(CAST(trim_scale(v) AS text), '^(-?)0\.', '\1.') $f$;
-- The decimal and group characters: NLS_NUMERIC_CHARACTERS of the call or
-- of the session ('.,' by default).
CREATE OR REPLACE FUNCTION ora_numeric_characters(nls text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT coalesce(substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)'''),
                NULLIF(current_setting('arven.nls_numeric_characters', true), ''), '.,') $f$;
-- A number that does not fit the model shows as #s, one more than the model's width.
CREATE OR REPLACE FUNCTION ora_to_char(v numeric, fmt text, nls text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT CASE WHEN position('#' IN r) > 0 THEN repeat('#', length(regexp_replace(fmt, '^FM', '', 'i')) + 1)
            ELSE NULLIF(translate(r, '.,', ora_numeric_characters(nls)), '') END
FROM (SELECT to_char(v, fmt) AS r) AS x $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v numeric, fmt text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT ora_to_char(v, fmt, NULL) $f$;
-- Oracle's FM holds for the rest of a date model; PostgreSQL's for one element.
CREATE OR REPLACE FUNCTION ora_date_model(fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN fmt ~* '^FM'
  THEN regexp_replace(substr(fmt, 3), '(YYYY|HH24|HH12|DDD|MONTH|Month|month|DAY|Day|day|DD|MM|HH|MI|SS|D)', 'FM\1', 'g')
  ELSE fmt END $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v timestamp) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT to_char(v, ora_date_model(ora_date_format())) $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT NULLIF(to_char(v, ora_date_model(fmt)), '') $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v timestamp, fmt text, nls text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT NULLIF(to_char(v, ora_date_model(fmt)), '') $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v text, fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_char(v text, fmt text, nls text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_date(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_date(v timestamp, fmt text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_date(v timestamp, fmt text, nls text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
-- A text longer than its model refuses, as Oracle's does; a day the month lacks too.
CREATE OR REPLACE FUNCTION ora_to_date(v text, fmt text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $f$
DECLARE
  d timestamp;
BEGIN
  IF v IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  BEGIN
    d := CAST(to_timestamp(btrim(v), fmt) AS timestamp(0));
  EXCEPTION WHEN datetime_field_overflow THEN
    RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month';
  WHEN invalid_datetime_format THEN
    RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected';
  END;
  IF length(btrim(v)) > length(to_char(d, fmt)) THEN
    RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string';
  END IF;
  RETURN d;
END $f$;
CREATE OR REPLACE FUNCTION ora_to_date(v text) RETURNS timestamp LANGUAGE sql STABLE AS $f$
SELECT ora_to_date(v, ora_date_format()) $f$;
CREATE OR REPLACE FUNCTION ora_to_date(v text, fmt text, nls text) RETURNS timestamp LANGUAGE sql STABLE AS $f$
SELECT ora_to_date(v, fmt) $f$;
CREATE OR REPLACE FUNCTION ora_to_number(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION ora_to_number(v text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RETURN CAST(btrim(v) AS numeric);
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'ORA-01722: invalid number';
END $f$;
CREATE OR REPLACE FUNCTION ora_to_number(v text, fmt text, nls text) RETURNS numeric LANGUAGE plpgsql STABLE AS $f$
BEGIN
  RETURN to_number(translate(v, ora_numeric_characters(nls), '.,'), fmt);
EXCEPTION WHEN invalid_text_representation OR data_exception THEN
  RAISE EXCEPTION 'ORA-01722: invalid number';
END $f$;
CREATE OR REPLACE FUNCTION ora_to_number(v text, fmt text) RETURNS numeric LANGUAGE sql STABLE AS $f$
SELECT ora_to_number(v, fmt, NULL) $f$;

-- A text compared with a number compares with the number's text, as a bound
-- whole number reads "12" beside a text column.
CREATE OR REPLACE FUNCTION ora_text_eq_number(a text, b numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
SELECT a = ora_to_char(b) $f$;
CREATE OR REPLACE FUNCTION ora_number_eq_text(a numeric, b text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_to_char(a) = b $f$;
CREATE OR REPLACE FUNCTION ora_text_ne_number(a text, b numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
SELECT a <> ora_to_char(b) $f$;
CREATE OR REPLACE FUNCTION ora_number_ne_text(a numeric, b text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
SELECT ora_to_char(a) <> b $f$;
DO $d$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '=' AND oprleft = 'text'::regtype AND oprright = 'numeric'::regtype) THEN
    CREATE OPERATOR public.= (LEFTARG = text, RIGHTARG = numeric, FUNCTION = ora_text_eq_number);
    CREATE OPERATOR public.= (LEFTARG = numeric, RIGHTARG = text, FUNCTION = ora_number_eq_text);
    CREATE OPERATOR public.<> (LEFTARG = text, RIGHTARG = numeric, FUNCTION = ora_text_ne_number);
    CREATE OPERATOR public.<> (LEFTARG = numeric, RIGHTARG = text, FUNCTION = ora_number_ne_text);
  END IF;
END $d$;

-- Dates
CREATE OR REPLACE FUNCTION ora_add_months(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day'
  THEN date_trunc('month', d + make_interval(months => CAST(trunc(n) AS integer))) + interval '1 month' - interval '1 day'
       + (d - date_trunc('day', d))
  ELSE d + make_interval(months => CAST(trunc(n) AS integer)) END $f$;
CREATE OR REPLACE FUNCTION ora_last_day(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d)) $f$;
CREATE OR REPLACE FUNCTION ora_months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT CASE WHEN extract(day FROM a) = extract(day FROM b)
              OR (date_trunc('day', a) = date_trunc('day', ora_last_day(a)) AND date_trunc('day', b) = date_trunc('day', ora_last_day(b)))
  THEN CAST((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b) AS numeric)
  ELSE CAST((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
       + (extract(day FROM a) - extract(day FROM b)) / 31.0
       + extract(epoch FROM (a - date_trunc('day', a)) - (b - date_trunc('day', b))) / 86400.0 / 31.0 AS numeric) END $f$;
CREATE OR REPLACE FUNCTION ora_extract(f text, d timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
SELECT CAST(CASE f WHEN 'YEAR' THEN extract(year FROM d) WHEN 'MONTH' THEN extract(month FROM d)
  WHEN 'DAY' THEN extract(day FROM d) WHEN 'HOUR' THEN extract(hour FROM d) WHEN 'MINUTE' THEN extract(minute FROM d)
  ELSE extract(second FROM d) END AS numeric) $f$;

-- The clock of defaults and views: the session's replaced clock (tests, the
-- demo builder), else the server's, to the second.
CREATE OR REPLACE FUNCTION ora_sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $f$
SELECT coalesce(CAST(NULLIF(current_setting('arven.clock', true), '') AS timestamp(0)),
                CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))) $f$;

-- The session: the login, SYS_CONTEXT('USERENV', ...) and the session's variables.
-- The login is the role the server authenticated (session_user), which no
-- setting of the session changes. Only a superuser's session (the plant's
-- creator and the tools' plain connections, which may do anything anyway)
-- names the login it acts for in the setting arven.user.
CREATE OR REPLACE FUNCTION ora_user() RETURNS text LANGUAGE sql STABLE AS $f$
SELECT CASE WHEN (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user)
            THEN NULLIF(current_setting('arven.user', true), '') ELSE session_user::text END $f$;
CREATE OR REPLACE FUNCTION ora_sys_context(ns text, k text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT CASE WHEN upper(ns) = 'USERENV' AND upper(k) IN ('SESSION_USER', 'CURRENT_USER', 'CURRENT_SCHEMA') THEN ora_user()
  ELSE NULLIF(current_setting('arven.' || lower(ns) || '.' || lower(k), true), '') END $f$;
CREATE OR REPLACE FUNCTION ora_userenv(k text) RETURNS text LANGUAGE sql STABLE AS $f$
SELECT ora_sys_context('USERENV', k) $f$;
)SQL";

}  // namespace

// Makes sure the connected database carries this station's runtime. It returns at once when the
// server's version is at least kVersion. Otherwise it refuses with EDatabaseError when mayInstall
// is false; when mayInstall is true, it installs the script and the version function in one
// transaction, so a failure leaves the previous runtime and its version number as they were.
void installRuntime(PgConn& conn, bool mayInstall)
{
    // The probe goes through to_regproc, which yields NULL for an unknown name instead of raising
    // an error. It only looks for the function in the public schema. A database that has never had
    // the runtime therefore answers 0 here rather than failing on a call to a function that does
    // not exist.
    PgResult v = conn.run(QStringLiteral("SELECT CASE WHEN to_regproc('public.ora_runtime_version') IS NULL THEN 0 "
                                         "ELSE 1 END"));
    // The probe's single cell comes back as text, "1" or "0". Only "1" goes on to read the
    // installed version; any other answer falls through to installing or refusing.
    if (QByteArray(PQgetvalue(v.get(), 0, 0)) == "1") {
        // Calling the version function is safe only now, because the probe has just shown that it
        // exists in public.
        PgResult n = conn.run(QStringLiteral("SELECT ora_runtime_version()"));
        // A value that does not parse as an integer gives toInt() 0, so it counts as older and
        // leads to an install. Using >= lets an older station work against a runtime that a newer
        // one has installed, rather than installing over it with its own older script.
        if (QByteArray(PQgetvalue(n.get(), 0, 0)).toInt() >= kVersion) return;
    }
    // A connection that may not change the runtime, such as a station's login, stops here. The
    // error names the version it needs and tells how the administrator upgrades the server
    // functions.
    if (!mayInstall)
        throw EDatabaseError(QStringLiteral("The plant's server functions are missing or older than this station's (version %1): "
                                            "upgrade them first: the plant's administrator connects once through the "
                                            "administration address, without a login (arven-sql ADDRESS)")
                                 .arg(kVersion));
    // The whole install is one explicit transaction. The lock, the script and the version function
    // commit together, or none of them does.
    conn.runRaw("BEGIN");
    // Any failure from this point on, including one from the BEGIN's successors or from COMMIT
    // itself, goes to the rollback below before it reaches the caller.
    try {
        // A transaction-scoped advisory lock. A second connection installing at the same moment
        // blocks here until the first one's COMMIT or ROLLBACK releases it. The version check
        // above runs before the lock, so a connection that waited still runs the script after the
        // first one commits; the script's replaceable forms are what let that second run succeed.
        conn.runRaw("SELECT pg_advisory_xact_lock(4242001)");
        // The functions name each other in any order.
        conn.runRaw("SET LOCAL check_function_bodies = off");
        // The whole script goes to the server in this one call, after check_function_bodies is
        // off, so functions that call ones defined further down, such as ora_upper(numeric)
        // calling ora_to_char, are accepted as written.
        conn.runRaw(kRuntime);
        // The version function is created only after the script has run, inside the same
        // transaction. Its body is the constant kVersion; for kVersion 5 the text is 'SELECT 5'. A
        // failed script therefore never leaves a new version number that would let stations skip
        // the install.
        conn.runRaw(QByteArray("CREATE OR REPLACE FUNCTION ora_runtime_version() RETURNS integer LANGUAGE sql IMMUTABLE AS "
                               "'SELECT " + QByteArray::number(kVersion) + "'").constData());
        // Committing also releases the advisory lock, so a connection waiting on it goes ahead
        // from here.
        conn.runRaw("COMMIT");
    } catch (...) {
        // The rollback is attempted in a nested try because it can fail too, for example when the
        // connection itself went down with the first error.
        try {
            // This undoes whatever part of the script ran and releases the advisory lock with the
            // transaction.
            conn.runRaw("ROLLBACK");
        } catch (...) {
        }
        // The original failure is rethrown unchanged; any error from the rollback has already been
        // dropped, so the caller sees why the install failed rather than why the cleanup failed.
        throw;
    }
}

}  // namespace arven::pg
