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

QString postgresServerFunctions()
{
    return QStringLiteral(R"SQL(
SET check_function_bodies = off;

-- PKG_ARVEN.Get_Empresa: the session's company (SET_EMPRESA keeps it in the
-- session setting arven.empresa); null until one is set.
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT CAST(NULLIF(current_setting('arven.empresa', true), '') AS numeric) $f$;

-- PKG_ARVEN.GET_NO_INSERT / UPDATE / DELETE: the login's restrictions (1 forbids).
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_INSERT"() RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT "NO_INSERT" FROM "ARVEN"."LOGIN_ACCOUNT" WHERE "USERNAME" = ora_user() $f$;
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_UPDATE"() RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT "NO_UPDATE" FROM "ARVEN"."LOGIN_ACCOUNT" WHERE "USERNAME" = ora_user() $f$;
CREATE OR REPLACE FUNCTION "X$ARVEN.PKG_ARVEN.GET_NO_DELETE"() RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT "NO_DELETE" FROM "ARVEN"."LOGIN_ACCOUNT" WHERE "USERNAME" = ora_user() $f$;

-- ARVEN.PERMISSAO_EMPRESA(c): 1 when the login may work for company c, else 0.
CREATE OR REPLACE FUNCTION "X$ARVEN.PERMISSAO_EMPRESA"(p_company numeric) RETURNS numeric LANGUAGE sql STABLE AS
$f$ SELECT CASE WHEN EXISTS (SELECT 1 FROM "ARVEN"."LOGIN_COMPANY"
                             WHERE "USERNAME" = ora_user() AND "CODIGO_EMPRESA" = p_company) THEN 1 ELSE 0 END $f$;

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
