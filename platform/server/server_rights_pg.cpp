// Who may do what on a plant's PostgreSQL server. Every login is a role of
// its own (LOGIN, a SCRAM password) and belongs to one of the plant's group
// roles; the groups and the owner are roles of the whole cluster, so a
// login keeps one password on every plant of a server:
//   arven_owner  owns the schemas, tables, sequences and functions; no login
//                 (a plant's administrator becomes it to change them)
//   arven_user   what the module's windows need
//   arven_read   reading, for logins without editing rights
// Run by the plant's creator (a role that may create roles and become the
// owner) after the schema and the server functions; running it again on a
// plant brings its rights up to date.
//
// The server, not the station, holds a login to its rights, whichever client
// it uses (the windows, a script, psql with the login's own password):
//  - grants: reading for both groups; arven_user writes only the tables and
//    columns the windows write, and nobody but the owner creates, alters or
//    replaces anything;
//  - row-level security: lots, slaughter records and what hangs on a record
//    (anomalies, occurrences, sequence history, weighings) are seen and
//    written only for the companies of the login's ARVEN.LOGIN_COMPANY. The
//    policies read the companies once per statement (an uncorrelated
//    sub-select, planned with the statement), never once per row;
//  - restrictions: statement triggers refuse INSERT / UPDATE / DELETE to a
//    login carrying NO_INSERT / NO_UPDATE / NO_DELETE, even when the
//    statement touches no row, and the employee flags of ARVEN_RH.FUNCIONARIO
//    guard what they name (see the trigger functions below);
//  - the permissions and restrictions: each login reads only its own rows of
//    LOGIN_ACCOUNT, LOGIN_COMPANY and FUNCIONARIO, and only the owner
//    changes them; ROLE_PASSWORD is the owner's alone.
// The owner and superusers (plant creation, fills, arven-admin) are not
// limited. The refusals carry the words of rights_messages.h, under SQLSTATE
// 42501 (insufficient_privilege), as the server's own refusals.
#include "platform/server/rights_messages.h"
#include "platform/server/schema.h"

namespace arven::server {

namespace {

// A message as an SQL string literal.
QString literal(const char* text)
{
    // The message is read as UTF-8 into a QString, the form in which the script is put together.
    QString t = QString::fromUtf8(text);
    // Each single quote is doubled, the SQL escape inside a quoted literal: a message such as it's
    // becomes it''s. Without this the quote would end the literal early and break the RAISE
    // statement in the trigger function's body.
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    // Wraps the escaped text in quotes, so O'K comes out as 'O''K', ready to stand where a
    // placeholder such as @NO_INSERT@ stood, as the MESSAGE of a RAISE.
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The order matters. The group roles come before anything grants to them, ownership before the
// grants, and the functions before the triggers that call them. A last pass hands the functions
// made here to arven_owner, since a function is owned by the role that creates it and the definer
// routines must run as the owner. A rerun is harmless because each step checks or drops first. The
// edit trigger's column list is read from pg_attribute when the script runs, so a column added to
// REGISTRO_ABATE later is not guarded until the script runs again.
const char* const kScript = R"SQL(
-- The group roles, once per cluster. Two plants made at once both try:
-- the loser finds the role made.
DO $r$
DECLARE g text;
BEGIN
  FOREACH g IN ARRAY ARRAY['arven_owner', 'arven_user', 'arven_read'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
      BEGIN
        EXECUTE format('CREATE ROLE %I NOLOGIN', g);
      EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
      END;
    END IF;
  END LOOP;
END
$r$;

-- Nobody but the owner creates anything in the plant's database; a login
-- keeps only its session's temporary tables.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
DO $d$ BEGIN EXECUTE format('REVOKE CREATE ON DATABASE %I FROM PUBLIC', current_database()); END $d$;

-- The companies the session's login may work for (the company trigger's
-- question; the policies ask it as a sub-select of their own).
CREATE OR REPLACE FUNCTION "ARVEN".arven_login_companies() RETURNS numeric[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$f$ SELECT coalesce(pg_catalog.array_agg(CAST(c."CODIGO_EMPRESA" AS numeric)), CAST('{}' AS numeric[]))
      FROM "ARVEN"."LOGIN_COMPANY" c WHERE c."USERNAME" = session_user $f$;

-- The login's restrictions and employee flags. A login without an account
-- on this plant (a role of another plant of the cluster) may write nothing;
-- of several employee rows of one login, a flag any of them grants counts.
CREATE OR REPLACE FUNCTION "ARVEN".arven_login_rights(
    OUT unlimited boolean, OUT no_insert boolean, OUT no_update boolean, OUT no_delete boolean,
    OUT may_edit boolean, OUT may_reorganise boolean, OUT may_print boolean)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$f$
SELECT pg_catalog.pg_has_role(session_user, 'arven_owner', 'MEMBER'),
       coalesce(a."NO_INSERT" = 1, true), coalesce(a."NO_UPDATE" = 1, true), coalesce(a."NO_DELETE" = 1, true),
       coalesce(f.edit, false), coalesce(f.reorganise, false), coalesce(f.print, false)
  FROM (SELECT 1) one
  LEFT JOIN "ARVEN"."LOGIN_ACCOUNT" a ON a."USERNAME" = session_user
  LEFT JOIN (SELECT bool_or(e."VISUALIZA_RASTREABILIDADE" = 1) edit,
                    bool_or(e."PERMITE_REORGANIZAR_SEQ_ABATE" = 1) reorganise,
                    bool_or(coalesce(e."PERMITE_IMP_ETQ_MAN_BRINCO", 0) <> 0) print
               FROM "ARVEN_RH"."FUNCIONARIO" e WHERE e."USERNAME" = session_user) f ON true
$f$;

-- Statement triggers: the NO_* restrictions of every table a login writes,
-- and the flag the table's writes need (TG_ARGV[0]):
--   edit      VISUALIZA_RASTREABILIDADE = 1 (the traceability of a lot)
--   sequence  PERMITE_REORGANIZAR_SEQ_ABATE = 1 (the sequence history:
--             a move, a reorganisation or its undoing); its rows go with
--             their record, so a delete needs only what deleting the
--             record needed
--   none      the restrictions only
CREATE OR REPLACE FUNCTION "ARVEN".arven_check_statement() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS
$f$
DECLARE r record;
BEGIN
  SELECT * INTO r FROM "ARVEN".arven_login_rights();
  IF r.unlimited THEN RETURN NULL; END IF;
  IF TG_OP = 'INSERT' AND r.no_insert THEN RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_INSERT@; END IF;
  IF TG_OP = 'UPDATE' AND r.no_update THEN RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_UPDATE@; END IF;
  IF TG_OP = 'DELETE' AND r.no_delete THEN RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_DELETE@; END IF;
  IF TG_ARGV[0] = 'edit' AND NOT r.may_edit THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_EDITING@;
  END IF;
  IF TG_ARGV[0] = 'sequence' AND TG_OP <> 'DELETE' AND NOT r.may_reorganise THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_REORGANISING@;
  END IF;
  RETURN NULL;
END
$f$;

-- Row triggers of an update of a slaughter record, each fired only when the
-- columns it guards change (the trigger's WHEN), so a write that leaves
-- them alone costs nothing here:
--   edit      the record's traceability (every column but the two below)
--   sequence  SEQUENCIA_ABATE: an existing record given another place is a
--             move or a reorganisation (the routines of
--             PKG_REGISTRO_ABATE), never an edit of the detail window,
--             whose new animals get their number on insert
--   print     the print marks, written when labels are printed
CREATE OR REPLACE FUNCTION "ARVEN".arven_check_record_update() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS
$f$
DECLARE r record;
BEGIN
  SELECT * INTO r FROM "ARVEN".arven_login_rights();
  IF r.unlimited THEN RETURN NEW; END IF;
  IF TG_ARGV[0] = 'edit' AND NOT r.may_edit THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_EDITING@;
  ELSIF TG_ARGV[0] = 'sequence' AND NOT r.may_reorganise THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_REORGANISING@;
  ELSIF TG_ARGV[0] = 'print' AND NOT r.may_print THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = @NO_PRINTING@;
  END IF;
  RETURN NEW;
END
$f$;

-- A row written for a company the login may not work for is refused with
-- the company's own message before the policy's WITH CHECK would refuse it
-- in the server's words. The company is the record's own, or that of the
-- record a row hangs on (read as the owner: a record hidden from the login
-- is still refused by name).
CREATE OR REPLACE FUNCTION "ARVEN".arven_check_company() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$f$
DECLARE
  company numeric;
BEGIN
  IF pg_catalog.pg_has_role(session_user, 'arven_owner', 'MEMBER') THEN RETURN NEW; END IF;
  IF TG_TABLE_NAME = 'REGISTRO_ABATE' THEN
    company := NEW."CODIGO_EMPRESA";
  ELSE
    SELECT r."CODIGO_EMPRESA" INTO company FROM "ARVEN_PEC"."REGISTRO_ABATE" r
     WHERE r."ID_REGISTRO_ABATE" = NEW."ID_REGISTRO_ABATE";
  END IF;
  IF company IS NOT NULL AND NOT company = ANY ("ARVEN".arven_login_companies()) THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = replace(@COMPANY@, '%1', CAST(company AS text));
  END IF;
  RETURN NEW;
END
$f$;

-- Everything of the plant goes to the owner.
DO $o$
DECLARE r record;
BEGIN
  FOR r IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'ARVEN%' LOOP
    EXECUTE format('ALTER SCHEMA %I OWNER TO arven_owner', r.nspname);
  END LOOP;
  FOR r IN SELECT c.oid::regclass AS name, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE (n.nspname LIKE 'ARVEN%' OR (n.nspname = 'public' AND c.relname IN ('ORA$TEMP_TABLES', 'session_company')))
              AND c.relkind IN ('r', 'v', 'S', 'p') LOOP
    EXECUTE format('ALTER %s %s OWNER TO arven_owner',
                   CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.name);
  END LOOP;
  FOR r IN SELECT p.oid::regprocedure AS name FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
            WHERE n.nspname LIKE 'ARVEN%' OR (n.nspname = 'public' AND (p.proname LIKE 'X$%' OR p.proname LIKE 'ora\_%' OR p.proname LIKE 'arven\_%')) LOOP
    EXECUTE format('ALTER FUNCTION %s OWNER TO arven_owner', r.name);
  END LOOP;
END
$o$;

-- What each group may do: read (but see the permissions below), run the
-- routines, and for arven_user write what the windows write.
DO $g$
DECLARE r record;
BEGIN
  FOR r IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'ARVEN%' LOOP
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, arven_user, arven_read', r.nspname);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, arven_user, arven_read', r.nspname);
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO arven_user, arven_read', r.nspname);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO arven_user, arven_read', r.nspname);
    -- A read-only login draws numbers too: a window takes a new row's key
    -- when the row opens, and the refusal should be the table's, not a
    -- sequence said not to exist. A number drawn and not used is harmless.
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO arven_user, arven_read', r.nspname);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO arven_user, arven_read', r.nspname);
  END LOOP;
  -- The credentials of the role password: the owner's alone.
  REVOKE ALL ON "ARVEN"."ROLE_PASSWORD" FROM arven_user, arven_read;
END
$g$;
GRANT SELECT ON "ORA$TEMP_TABLES" TO arven_user, arven_read;
REVOKE ALL ON public.session_company FROM PUBLIC;
GRANT SELECT ON public.session_company TO arven_user, arven_read;
-- The animals of a lot, their anomalies and occurrences (the detail
-- window and its blocks), the DIA's disqualification, the weighing's
-- typification, the sequence history (the sequence routines), the
-- layout's last use (printing), the log of graphics sent to a printer.
GRANT INSERT, UPDATE, DELETE ON "ARVEN_PEC"."REGISTRO_ABATE", "ARVEN_PEC"."HISTORICO_ANOMALIA",
      "ARVEN_PEC"."REGISTRO_ABATE_OCORRENCIA" TO arven_user;
GRANT INSERT, DELETE ON "ARVEN_PEC"."HISTORICO_ANOMALIA_DIA" TO arven_user;
GRANT INSERT, UPDATE ON "ARVEN_PEC"."HISTORICO_SEQ_REGISTRO_ABATE" TO arven_user;
GRANT UPDATE ("DESCLASSIFICADO", "MOTIVO_DESCLASSIFICACAO") ON "ARVEN_PEC"."DIA" TO arven_user;
GRANT UPDATE ("ID_TIPIFICACAO_GADO", "ID_TIPIFICACAO_GADO_B") ON "ARVEN_PEC"."CARCACA_PESAGEM" TO arven_user;
GRANT UPDATE ("DATA_ULTIMA_UTILIZACAO") ON "ARVEN_VEN"."LAYOUT_EXP" TO arven_user;
GRANT INSERT ON "ARVEN_PCP"."ARQUIVOS_GRF_IMPRESSAO" TO arven_user;

-- Under a policy the server uses a statement's own condition on a column to
-- find rows by an index only when the condition's function is LEAKPROOF
-- (it can tell nothing of a row the policy hides). Every key of the plant
-- is a NUMBER, and the server does not mark numeric comparison so, though it
-- raises on no value: without it each lookup by key reads the whole table.
-- Marked in the plant's own database; it takes a superuser, and a plant made
-- by a lesser administrator keeps its policies at that cost.
DO $l$
DECLARE f text;
BEGIN
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    FOREACH f IN ARRAY ARRAY['numeric_eq', 'numeric_ne', 'numeric_lt', 'numeric_le', 'numeric_gt', 'numeric_ge'] LOOP
      EXECUTE format('ALTER FUNCTION pg_catalog.%I(numeric, numeric) LEAKPROOF', f);
    END LOOP;
  ELSE
    RAISE NOTICE 'numeric comparison left without LEAKPROOF: lookups by key under row-level security read whole tables';
  END IF;
END
$l$;

-- Row-level security by company.
DO $p$
DECLARE
  t record;
  -- The companies as the statement's own sub-select: planned with it (a
  -- prepared statement keeps the plan) and run once per statement.
  companies CONSTANT text := 'CAST(ARRAY(SELECT c."CODIGO_EMPRESA" FROM "ARVEN"."LOGIN_COMPANY" c '
                             'WHERE c."USERNAME" = CAST(session_user AS text)) AS numeric[])';
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('REGISTRO_ABATE', format('"CODIGO_EMPRESA" = ANY (%s)', companies)),
      ('LOTE_ABATE', format('EXISTS (SELECT 1 FROM "ARVEN_PEC"."ORDEM_COMPRA_GADO" o WHERE o."ID_ORDEM_COMPRA_GADO" = "LOTE_ABATE"."ID_ORDEM_COMPRA_GADO" AND o."CODIGO_EMPRESA" = ANY (%s))', companies)),
      ('HISTORICO_ANOMALIA', NULL), ('REGISTRO_ABATE_OCORRENCIA', NULL),
      ('HISTORICO_SEQ_REGISTRO_ABATE', NULL), ('CARCACA_PESAGEM', NULL)) AS v(name, rule)
  LOOP
    IF t.rule IS NULL THEN
      -- A row that hangs on a record: the record's company.
      t.rule := format('EXISTS (SELECT 1 FROM "ARVEN_PEC"."REGISTRO_ABATE" r WHERE r."ID_REGISTRO_ABATE" = %I."ID_REGISTRO_ABATE" AND r."CODIGO_EMPRESA" = ANY (%s))',
                       t.name, companies);
    END IF;
    EXECUTE format('ALTER TABLE "ARVEN_PEC".%I ENABLE ROW LEVEL SECURITY', t.name);
    EXECUTE format('DROP POLICY IF EXISTS permitted_companies ON "ARVEN_PEC".%I', t.name);
    EXECUTE format('CREATE POLICY permitted_companies ON "ARVEN_PEC".%I USING (%s) WITH CHECK (%s)', t.name, t.rule, t.rule);
  END LOOP;
END
$p$;

-- The permissions and restrictions: one's own rows only, changed by the
-- owner alone (no write grant to either group).
DO $a$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['"ARVEN"."LOGIN_ACCOUNT"', '"ARVEN"."LOGIN_COMPANY"', '"ARVEN_RH"."FUNCIONARIO"'] LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('DROP POLICY IF EXISTS own_login ON %s', t);
    EXECUTE format('CREATE POLICY own_login ON %s FOR SELECT USING ("USERNAME" = session_user)', t);
  END LOOP;
END
$a$;
-- The login's own account shows its restrictions, never a hash.
REVOKE SELECT ON "ARVEN"."LOGIN_ACCOUNT" FROM arven_user, arven_read;
GRANT SELECT ("USERNAME", "NO_INSERT", "NO_UPDATE", "NO_DELETE") ON "ARVEN"."LOGIN_ACCOUNT" TO arven_user, arven_read;
ALTER TABLE public.session_company ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS own_session ON public.session_company;
CREATE POLICY own_session ON public.session_company FOR SELECT USING (username = session_user);

-- The triggers of the restrictions and the flags.
DO $t$
DECLARE
  t record;
  record_columns text;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('ARVEN_PEC', 'REGISTRO_ABATE', 'INSERT OR DELETE', 'edit'),
      ('ARVEN_PEC', 'REGISTRO_ABATE', 'UPDATE', 'none'),
      ('ARVEN_PEC', 'HISTORICO_ANOMALIA', 'INSERT OR UPDATE OR DELETE', 'edit'),
      ('ARVEN_PEC', 'REGISTRO_ABATE_OCORRENCIA', 'INSERT OR UPDATE OR DELETE', 'edit'),
      ('ARVEN_PEC', 'HISTORICO_ANOMALIA_DIA', 'INSERT OR UPDATE OR DELETE', 'edit'),
      ('ARVEN_PEC', 'DIA', 'INSERT OR UPDATE OR DELETE', 'edit'),
      ('ARVEN_PEC', 'CARCACA_PESAGEM', 'INSERT OR UPDATE OR DELETE', 'edit'),
      ('ARVEN_PEC', 'HISTORICO_SEQ_REGISTRO_ABATE', 'INSERT OR UPDATE OR DELETE', 'sequence'),
      ('ARVEN_VEN', 'LAYOUT_EXP', 'INSERT OR UPDATE OR DELETE', 'none'),
      ('ARVEN_PCP', 'ARQUIVOS_GRF_IMPRESSAO', 'INSERT OR UPDATE OR DELETE', 'none')) AS v(schema, name, events, flag)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I.%I', 'arven_rights_' || lower(replace(t.events, ' ', '_')), t.schema, t.name);
    EXECUTE format('CREATE TRIGGER %I BEFORE %s ON %I.%I FOR EACH STATEMENT EXECUTE FUNCTION "ARVEN".arven_check_statement(%L)',
                   'arven_rights_' || lower(replace(t.events, ' ', '_')), t.events, t.schema, t.name, t.flag);
  END LOOP;

  -- An update of a record: which of its columns change says what it is.
  SELECT string_agg(format('%I', attname), ', ' ORDER BY attnum) INTO record_columns
    FROM pg_attribute
   WHERE attrelid = '"ARVEN_PEC"."REGISTRO_ABATE"'::regclass AND attnum > 0 AND NOT attisdropped
     AND attname NOT IN ('SEQUENCIA_ABATE', 'IMPRIMIU', 'PROCEDENCIA_IMPRESSAO', 'PROCEDENCIA_IMPRESSAO_B', 'SEGUNDA_VIA',
                         'USUARIO_SEGUNDA_VIA', 'PROCEDENCIA_IMP_SEGUNDA_VIA', 'PROCEDENCIA_IMP_SEGUNDA_VIA_B', 'DATA_IMP_SEGUNDA_VIA');
  DROP TRIGGER IF EXISTS arven_rights_edit ON "ARVEN_PEC"."REGISTRO_ABATE";
  EXECUTE format('CREATE TRIGGER arven_rights_edit BEFORE UPDATE ON "ARVEN_PEC"."REGISTRO_ABATE" FOR EACH ROW '
                 'WHEN (ROW(%s) IS DISTINCT FROM ROW(%s)) EXECUTE FUNCTION "ARVEN".arven_check_record_update(''edit'')',
                 (SELECT string_agg('OLD.' || c, ', ') FROM unnest(string_to_array(record_columns, ', ')) c),
                 (SELECT string_agg('NEW.' || c, ', ') FROM unnest(string_to_array(record_columns, ', ')) c));
END
$t$;
DROP TRIGGER IF EXISTS arven_rights_sequence ON "ARVEN_PEC"."REGISTRO_ABATE";
CREATE TRIGGER arven_rights_sequence BEFORE UPDATE ON "ARVEN_PEC"."REGISTRO_ABATE" FOR EACH ROW
  WHEN (OLD."SEQUENCIA_ABATE" IS DISTINCT FROM NEW."SEQUENCIA_ABATE")
  EXECUTE FUNCTION "ARVEN".arven_check_record_update('sequence');
DROP TRIGGER IF EXISTS arven_rights_print ON "ARVEN_PEC"."REGISTRO_ABATE";
CREATE TRIGGER arven_rights_print BEFORE UPDATE ON "ARVEN_PEC"."REGISTRO_ABATE" FOR EACH ROW
  WHEN (ROW(OLD."IMPRIMIU", OLD."PROCEDENCIA_IMPRESSAO", OLD."PROCEDENCIA_IMPRESSAO_B", OLD."SEGUNDA_VIA",
            OLD."USUARIO_SEGUNDA_VIA", OLD."PROCEDENCIA_IMP_SEGUNDA_VIA", OLD."PROCEDENCIA_IMP_SEGUNDA_VIA_B",
            OLD."DATA_IMP_SEGUNDA_VIA")
        IS DISTINCT FROM
        ROW(NEW."IMPRIMIU", NEW."PROCEDENCIA_IMPRESSAO", NEW."PROCEDENCIA_IMPRESSAO_B", NEW."SEGUNDA_VIA",
            NEW."USUARIO_SEGUNDA_VIA", NEW."PROCEDENCIA_IMP_SEGUNDA_VIA", NEW."PROCEDENCIA_IMP_SEGUNDA_VIA_B",
            NEW."DATA_IMP_SEGUNDA_VIA"))
  EXECUTE FUNCTION "ARVEN".arven_check_record_update('print');
DROP TRIGGER IF EXISTS arven_rights_company ON "ARVEN_PEC"."REGISTRO_ABATE";
CREATE TRIGGER arven_rights_company BEFORE INSERT OR UPDATE OF "CODIGO_EMPRESA" ON "ARVEN_PEC"."REGISTRO_ABATE"
  FOR EACH ROW EXECUTE FUNCTION "ARVEN".arven_check_company();
DO $c$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['HISTORICO_ANOMALIA', 'REGISTRO_ABATE_OCORRENCIA', 'HISTORICO_SEQ_REGISTRO_ABATE'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS arven_rights_company ON "ARVEN_PEC".%I', t);
    EXECUTE format('CREATE TRIGGER arven_rights_company BEFORE INSERT OR UPDATE OF "ID_REGISTRO_ABATE" ON "ARVEN_PEC".%I '
                   'FOR EACH ROW EXECUTE FUNCTION "ARVEN".arven_check_company()', t);
  END LOOP;
END
$c$;

-- The functions made above belong to the owner too; the routines that read
-- the permissions run as the owner and must be its.
DO $f$
DECLARE r record;
BEGIN
  FOR r IN SELECT p.oid::regprocedure AS name FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
            WHERE n.nspname LIKE 'ARVEN%' OR (n.nspname = 'public' AND (p.proname LIKE 'X$%' OR p.proname LIKE 'ora\_%' OR p.proname LIKE 'arven\_%')) LOOP
    EXECUTE format('ALTER FUNCTION %s OWNER TO arven_owner', r.name);
  END LOOP;
END
$f$;
)SQL";

}  // namespace

// Turns kScript into runnable SQL. Each of the seven @NAME@ placeholders, which are not SQL as
// they stand, is replaced by its message from rights_messages.h as a quoted literal. Nothing here
// depends on a connection or a plant, so every call returns the same text.
QString postgresRightsScript()
{
    // A fresh copy on each call; kScript itself is never changed, so the placeholders are there to
    // be found every time.
    QString script = QString::fromUtf8(kScript);
    // QString::replace changes every occurrence; @NO_INSERT@ sits once, in the INSERT branch of
    // arven_check_statement.
    script.replace(QLatin1String("@NO_INSERT@"), literal(rights::kNoInsert));
    // Used once, in the UPDATE branch of arven_check_statement, which any non-owner login without
    // an account on the plant also reaches, because arven_login_rights turns a missing account
    // into true for every NO_* flag.
    script.replace(QLatin1String("@NO_UPDATE@"), literal(rights::kNoUpdate));
    // Used once, in the DELETE branch of arven_check_statement.
    script.replace(QLatin1String("@NO_DELETE@"), literal(rights::kNoDelete));
    // @NO_EDITING@ occurs twice, in arven_check_statement and in arven_check_record_update, and
    // this one call gives both the same message.
    script.replace(QLatin1String("@NO_EDITING@"), literal(rights::kNoEditing));
    // @NO_REORGANISING@ also occurs in both trigger functions. The statement trigger skips it on
    // DELETE of the sequence history, and the row trigger raises it only when SEQUENCIA_ABATE
    // changes.
    script.replace(QLatin1String("@NO_REORGANISING@"), literal(rights::kNoReorganising));
    // Only arven_check_record_update raises this one, when the print columns of a record change
    // for a login that no employee row grants PERMITE_IMP_ETQ_MAN_BRINCO.
    script.replace(QLatin1String("@NO_PRINTING@"), literal(rights::kNoPrinting));
    // The company message keeps its %1 through the quoting, and arven_check_company fills it on
    // the server with replace(). For company 12 the login sees the message with 12 in place of %1;
    // a message without %1 shows no number.
    script.replace(QLatin1String("@COMPANY@"), literal(rights::kCompanyNotPermitted));
    // No @NAME@ token is left, since these seven are all that kScript uses.
    return script;
}

}  // namespace arven::server
