#pragma once
// For the suite's other modules: the library's two shared search dialogs.
//
// They exist from the library's load until LibExit, each as one instance
// on the connection module's DBXConnection:
//
//   F_PesquisaGlobal7 (TF_PesquisaGlobal7, search/global_search_dialog.h)
//     QVariant v = F_PesquisaGlobal7->Open(
//         "SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM ARVEN_FIS.EMPRESA",
//         1,                      // result: field 1 of the chosen row, in its own type
//         2,                      // the column the word search starts on (1-based)
//         3,                      // the operator it starts with: 3 = "Contendo"
//         pgStyle::pgWordSearch); // or pgSingle: the list without the search panel
//     null when the operator cancelled.
//
//   F_PesquisaGlobal7Report (TF_PesquisaGlobal7Report, search/multi_select_search_dialog.h)
//     TParametrosPesquisa& p = F_PesquisaGlobal7Report->parametrosPesquisa;
//     p.Sql = "SELECT 0 SEL, CODIGO ..., ATIVO FROM ...";
//     p.utilizaMultiplasSelecao = true;   // rows ticked in the SEL column
//     p.nomeCampoAtivo = "ATIVO";          // optional active/inactive filter
//     std::optional<QStringList> texts = F_PesquisaGlobal7Report->Open();
//     no list when cancelled or when anything failed; the parameters are
//     back to their defaults afterwards.
//
// The typed search text only ever reaches the statement as a quoted
// literal. Both are modal and must be called from the user-interface
// thread. libarven_brincos.so exports its four entry points only: a module
// reaches these references by linking the product's static libraries into
// its own process, as arven-host --script does (`open global`, `open multi`).
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"
