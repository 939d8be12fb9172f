#pragma once
// Registration of the stored routines, one package per file, and the small
// helpers they share.
#include "platform/sql/extensions.h"
#include "platform/sql/session.h"

#include <QVariant>

namespace arven::server::detail {

void registerSessionSecurity(sql::Extensions& ext);   // login hook, SET ROLE
void registerPkgArven(sql::Extensions& ext);          // ARVEN.PKG_ARVEN, SET_NLS_PARAMETERS, PERMISSAO_EMPRESA
void registerPkgLoteAbate(sql::Extensions& ext);      // ARVEN_PEC.PKG_LOTE_ABATE
void registerSlaughterSequence(sql::Extensions& ext); // REORGANIZA / desfazer / ADIANTA / RETARDA
void registerClassification(sql::Extensions& ext);    // VERIFICA_CRONOLOGIA, Classifica_*, SIGLA_RASTREABILIDADE
void registerPkgHistoricoAnomalia(sql::Extensions& ext);
void registerPkgLayoutExp(sql::Extensions& ext);
void registerFileRights(sql::Extensions& ext);       // a login's rights on the embedded file

// Argument i, or null when the caller passed fewer.
QVariant arg(const std::vector<QVariant>& args, size_t i);
// The first column of the first row, or null.
QVariant scalar(sql::Session& s, const QString& sql, const data::Params& params = {});
// Raises the server error a refused routine gives.
[[noreturn]] void refuse(const QString& message);

// Recomputes a slaughter record's destinations at each control point, its
// final destinations and its result (see classification.cpp).
void reclassifyRecord(sql::Session& s, double idRegistroAbate);

}  // namespace arven::server::detail
