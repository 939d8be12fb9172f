// The suite's routines that statements call inside SQL, as functions of a
// PostgreSQL server: there a statement runs wholly on the server, so these
// cannot be the C++ of their package files. Each keeps the rule of its C++
// twin (pkg_arven.cpp, pkg_lote_abate.cpp, pkg_historico_anomalia.cpp,
// classification.cpp, slaughter_sequence.cpp), and the routine tests run both on each engine. The
// names are those the translator calls ("X$" and the dotted Oracle name, in
// the public schema). Routines that blocks call stay C++ on both engines:
// they run their statements through the session. Parameters are named p_*
// so that no parameter shadows a column or an alias of the statements.
#include "platform/server/schema.h"

namespace arven::server {

// Returns one fixed script with no placeholders, to be run whole on the PostgreSQL database. It
// opens with check_function_bodies off, so the server does not validate the bodies while creating
// them, and a body may name a table or routine made later in the same script or by the schema.
// Every routine is CREATE OR REPLACE and the one table is CREATE TABLE IF NOT EXISTS, so running
// it again replaces the routines and keeps the companies already stored. The definer routines pin
// search_path to pg_catalog and pg_temp and name each of the suite's objects with its schema.
QString postgresServerFunctions()
{
    // In RETORNA_PROXIMA_PROCEDENCIA the point and band are trimmed and upper-cased first, so '
    // fin ' with band 'b' reads PROCEDENCIA_DIF_B; when that column is null the lot's
    // ID_DESTINO_ABATE is used instead, and CUR always uses the lot's. A reason with no row in
    // DESTINO_ABATE_MOTIVO leaves disqualifies null, which IS DISTINCT FROM 1 turns into a null
    // result, as does any DESCLASSIFICA other than 1. The advisory lock's second key is the day as
    // an eight-digit yyyymmdd number, which fits an integer since it is at most 99991231; the
    // company is cast to integer as well.
    return QStringLiteral(R"SQL(
SET check_function_bodies = off;

-- The login a statement runs for: the server's session_user, which no
-- session setting changes. Only a connection of the plant's owner or a
-- superuser (the plant's administrator, a fill) may act for the login that
-- its session names (ora_user()).
CREATE OR REPLACE FUNCTION public.arven_login() RETURNS text LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_roles g
                              WHERE g.rolname = 'arven_owner' AND pg_catalog.pg_has_role(session_user, g.oid, 'MEMBER'))
                      OR (SELECT u.rolsuper FROM pg_catalog.pg_roles u WHERE u.rolname = session_user)
                 THEN coalesce(public.ora_user(), CAST(session_user AS text))
                 ELSE CAST(session_user AS text) END $f$;

-- PKG_ARVEN.SET_EMPRESA / Get_Empresa: the session's company, kept by the
-- server in a row of its backend that only SET_EMPRESA writes (a client
-- may set any setting of its session, but not this). The row names the
-- backend's start too, so a later backend given the same process id starts
-- with no company. Null until one is set.
CREATE TABLE IF NOT EXISTS public.session_company (
  backend_pid    integer PRIMARY KEY,
  backend_start  timestamptz,
  username       name NOT NULL,
  company        numeric
);
CREATE OR REPLACE FUNCTION public.arven_store_company(p_company numeric, p_start timestamptz) RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$f$ DELETE FROM public.session_company WHERE backend_pid = pg_catalog.pg_backend_pid();
    INSERT INTO public.session_company (backend_pid, backend_start, username, company)
    VALUES (pg_catalog.pg_backend_pid(), p_start, session_user, p_company) $f$;
-- The backend's start is read as the caller: the server shows it to the
-- backend's own login, not to the owner a definer routine runs as.
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.SET_EMPRESA"(p_company numeric) RETURNS numeric LANGUAGE sql VOLATILE
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT public.arven_store_company(p_company,
           (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a));
    SELECT p_company $f$;
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT s.company FROM public.session_company s
     WHERE s.backend_pid = pg_catalog.pg_backend_pid() AND s.username = session_user
       AND s.backend_start IS NOT DISTINCT FROM
           (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a) $f$;

-- PKG_ARVEN.GET_NO_INSERT / UPDATE / DELETE: the login's restrictions (1
-- forbids). They read the restrictions as the owner: a login reads its own
-- account only, and these name no other.
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_INSERT"() RETURNS numeric LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT a."NO_INSERT" FROM "ARVEN"."LOGIN_ACCOUNT" a WHERE a."USERNAME" = public.arven_login() $f$;
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_UPDATE"() RETURNS numeric LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT a."NO_UPDATE" FROM "ARVEN"."LOGIN_ACCOUNT" a WHERE a."USERNAME" = public.arven_login() $f$;
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_DELETE"() RETURNS numeric LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT a."NO_DELETE" FROM "ARVEN"."LOGIN_ACCOUNT" a WHERE a."USERNAME" = public.arven_login() $f$;

-- ARVEN.PERMISSAO_EMPRESA(c): 1 when the login may work for company c, else 0.
CREATE OR REPLACE FUNCTION "X$ARVEN.PERMISSAO_EMPRESA"(p_company numeric) RETURNS numeric LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS
$f$ SELECT CASE WHEN EXISTS (SELECT 1 FROM "ARVEN"."LOGIN_COMPANY" c
                             WHERE c."USERNAME" = public.arven_login() AND c."CODIGO_EMPRESA" = p_company) THEN 1 ELSE 0 END $f$;

-- PKG_LOTE_ABATE.PROPRIEDADE_RURAL(oc): "<farm> - <town>/<state>"; null for
-- an unknown order or one without a farm.
CREATE OR REPLACE FUNCTION "X$ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"(p_order numeric) RETURNS text LANGUAGE sql STABLE AS
$f$ SELECT NULLIF(concat(P."DESCRICAO",
                         CASE WHEN NULLIF(P."MUNICIPIO", '') IS NOT NULL
                              THEN concat(' - ', P."MUNICIPIO", CASE WHEN NULLIF(P."UF", '') IS NOT NULL THEN '/' || P."UF" END) END), '')
    FROM "ARVEN_PEC"."ORDEM_COMPRA_GADO" OC JOIN "ARVEN_PEC"."PROPRIEDADE_RURAL" P
      ON P."ID_PROPRIEDADE_RURAL" = OC."ID_PROPRIEDADE_RURAL"
   WHERE OC."ID_ORDEM_COMPRA_GADO" = p_order $f$;

-- PKG_LOTE_ABATE.NOME_PECUARISTA(oc): the name of the order's owner.
CREATE OR REPLACE FUNCTION "X$ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA"(p_order numeric) RETURNS text LANGUAGE sql STABLE AS
$f$ SELECT E."NOME" FROM "ARVEN_PEC"."ORDEM_COMPRA_GADO" OC JOIN "ARVEN_VEN"."ENTIDADE" E
      ON E."ID_ENTIDADE" = OC."ID_ENTIDADE_PROPRIETARIO"
   WHERE OC."ID_ORDEM_COMPRA_GADO" = p_order $f$;

-- PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE(lot, code): the identification
-- text the lot's destination uses for the code, or the code itself.
CREATE OR REPLACE FUNCTION "X$ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE"(p_lot numeric, p_code text) RETURNS text
LANGUAGE sql STABLE AS
$f$ SELECT coalesce((SELECT S."IDENTIFICACAO" FROM "ARVEN_PEC"."DESTINO_SIGLA_RASTREABILIDADE" S
                     JOIN "ARVEN_PEC"."LOTE_ABATE" L ON S."ID_DESTINO_ABATE" = L."ID_DESTINO_ABATE"
                     WHERE L."ID_LOTE_ABATE" = p_lot AND S."SIGLA" = p_code LIMIT 1), p_code) $f$;

-- PKG_REGISTRO_ABATE.BLOQUEIA_SEQUENCIA_DIA(day, company): holds the
-- company's slaughter sequence of that day until the caller's transaction
-- ends (slaughter_sequence.cpp); a second station's call waits for it.
-- Keyed (company, yyyymmdd) in the two-key space of advisory locks.
CREATE OR REPLACE FUNCTION "X$ARVEN_PEC.PKG_REGISTRO_ABATE.BLOQUEIA_SEQUENCIA_DIA"(p_day timestamp, p_company numeric)
RETURNS numeric LANGUAGE plpgsql VOLATILE AS
$f$
BEGIN
  PERFORM pg_advisory_xact_lock(CAST(p_company AS integer), CAST(to_char(p_day, 'YYYYMMDD') AS integer));
  RETURN 1;
END
$f$;

-- PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA(record, point, reason,
-- reserved, band): the destination the half-carcass would fall to if the
-- reason were recorded at the point: the destination it holds before the
-- point (the previous point's stored one for the band, else the lot's), then
-- the reason's rule there. Null when no rule applies or for an unknown
-- record or point.
CREATE OR REPLACE FUNCTION "X$ARVEN_PEC.PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA"(
    rec numeric, point text, reason text, reserved numeric, band text) RETURNS numeric LANGUAGE plpgsql STABLE AS
$f$
DECLARE
  p text := upper(btrim(point));
  b boolean := upper(btrim(coalesce(band, ''))) = 'B';
  before numeric;
  lot_destination numeric;
  disqualifies numeric;
  downgrade numeric;
BEGIN
  IF rec IS NULL OR reason IS NULL THEN RETURN NULL; END IF;
  IF p IS NULL OR p NOT IN ('CUR', 'CAL', 'CRO', 'DIF', 'FIN', 'PH', 'CAM') THEN RETURN NULL; END IF;
  SELECT L."ID_DESTINO_ABATE",
         CASE p WHEN 'CUR' THEN NULL
                WHEN 'CAL' THEN R."PROCEDENCIA_CURRAL"
                WHEN 'CRO' THEN R."PROCEDENCIA_CALHA"
                WHEN 'DIF' THEN R."PROCEDENCIA_CRONOLOGIA"
                WHEN 'FIN' THEN CASE WHEN b THEN R."PROCEDENCIA_DIF_B" ELSE R."PROCEDENCIA_DIF" END
                WHEN 'PH' THEN CASE WHEN b THEN R."PROCEDENCIA_CLASSFINAL_B" ELSE R."PROCEDENCIA_CLASSFINAL" END
                ELSE CASE WHEN b THEN R."PROCEDENCIA_PH_B" ELSE R."PROCEDENCIA_PH" END END
    INTO lot_destination, before
    FROM "ARVEN_PEC"."REGISTRO_ABATE" R JOIN "ARVEN_PEC"."LOTE_ABATE" L ON L."ID_LOTE_ABATE" = R."ID_LOTE_ABATE"
   WHERE R."ID_REGISTRO_ABATE" = rec;
  IF NOT FOUND THEN RETURN NULL; END IF;
  SELECT M."DESCLASSIFICA", M."ID_DESTINO_REBAIXAMENTO" INTO disqualifies, downgrade
    FROM "ARVEN_PEC"."DESTINO_ABATE_MOTIVO" M
   WHERE M."ID_DESTINO_ABATE" = coalesce(before, lot_destination) AND M."MOTIVO_DESCLASSIFICACAO" = reason;
  IF disqualifies IS DISTINCT FROM 1 THEN RETURN NULL; END IF;
  RETURN downgrade;
END
$f$;
)SQL");
}

}  // namespace arven::server
