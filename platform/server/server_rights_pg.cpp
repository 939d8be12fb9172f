// Who may do what on a plant's PostgreSQL server. Every login is a role of
// its own (LOGIN, a SCRAM password) and belongs to one of the plant's group
// roles; the groups and the owner are roles of the whole cluster, so a
// login keeps one password on every plant of a server:
//   arven_owner  owns the schemas, tables, sequences and functions; no login
//                 (a plant's administrator becomes it to change them)
//   arven_user   what the module's windows need
//   arven_read   reading, for logins without editing rights
// Run by the plant's creator (a role that may create roles and become the
// owner) after the schema and the server functions.
#include "platform/server/schema.h"

namespace arven::server {

QString postgresRightsScript()
{
    return QStringLiteral(R"SQL(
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

-- Everything of the plant goes to the owner.
DO $o$
DECLARE r record;
BEGIN
  FOR r IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'ARVEN%' LOOP
    EXECUTE format('ALTER SCHEMA %I OWNER TO arven_owner', r.nspname);
  END LOOP;
  FOR r IN SELECT c.oid::regclass AS name, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE (n.nspname LIKE 'ARVEN%' OR (n.nspname = 'public' AND c.relname = 'ORA$TEMP_TABLES'))
              AND c.relkind IN ('r', 'v', 'S', 'p') LOOP
    EXECUTE format('ALTER %s %s OWNER TO arven_owner',
                   CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.name);
  END LOOP;
  FOR r IN SELECT p.oid::regprocedure AS name FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
            WHERE n.nspname LIKE 'ARVEN%' OR (n.nspname = 'public' AND (p.proname LIKE 'X$%' OR p.proname LIKE 'ora\_%')) LOOP
    EXECUTE format('ALTER FUNCTION %s OWNER TO arven_owner', r.name);
  END LOOP;
END
$o$;

-- What each group may do.
DO $g$
DECLARE r record;
BEGIN
  FOR r IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'ARVEN%' LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO arven_user, arven_read', r.nspname);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO arven_user, arven_read', r.nspname);
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO arven_user', r.nspname);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO arven_user', r.nspname);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO arven_user, arven_read', r.nspname);
  END LOOP;
  GRANT SELECT ON "ORA$TEMP_TABLES" TO arven_user, arven_read;
END
$g$;
)SQL");
}

}  // namespace arven::server
