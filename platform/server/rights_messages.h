#pragma once
// What an operator is told when the database refuses a write the login may
// not make. Both engines give the same words: the server's checks raise
// them on PostgreSQL, the library's checks before a write on the embedded
// file; the windows show them as they come.
#include "platform/sql/session_options.h"

namespace arven::server::rights {

// The login carries NO_INSERT / NO_UPDATE / NO_DELETE.
inline constexpr const char* kNoInsert =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para incluir registros.";
inline constexpr const char* kNoUpdate =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para alterar registros.";
inline constexpr const char* kNoDelete =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para excluir registros.";

// The employee flags: VISUALIZA_RASTREABILIDADE (editing the traceability
// of a lot), PERMITE_REORGANIZAR_SEQ_ABATE (moving and reorganising the
// slaughter sequence), PERMITE_IMP_ETQ_MAN_BRINCO (the label print marks).
inline constexpr const char* kNoEditing =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para alterar a rastreabilidade.";
inline constexpr const char* kNoReorganising =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para reorganizar a sequência de abate.";
inline constexpr const char* kNoPrinting =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para imprimir etiquetas.";

// A row of a company the login may not work for (%1: the company).
inline constexpr const char* kCompanyNotPermitted =
    "ORA-01031: privilégios insuficientes: o usuário não tem permissão para a empresa %1.";

// Anything else a login may not do: change the schema or the routines, read
// or change the credentials, the permissions or the restrictions.
inline constexpr const char* kInsufficientPrivileges = "ORA-01031: privilégios insuficientes";

// ALTER SESSION SET of anything but the language settings.
// The SQL layer refuses it for both engines; the words are kept there.
inline constexpr const char* kInvalidSessionOption = sql::kInvalidSessionOption;

}  // namespace arven::server::rights
