#include "host/script_shared_dialogs.h"

#include "host/script_error.h"
#include "platform/data/value.h"
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"

namespace arven::host {

void openSharedDialog(const QString& kind, const QString& statement, QTextStream& out)
{
    if (kind == QLatin1String("global")) {
        if (!F_PesquisaGlobal7) throw ScriptError{QStringLiteral("the global search dialog does not exist")};
        // Result column 1, search column 1, "Contendo" (third operator), word search.
        const QVariant v = F_PesquisaGlobal7->Open(statement, 1, 1, 3, pgStyle::pgWordSearch);
        out << "returned: " << (data::isNull(v) ? QStringLiteral("(null)") : data::valueToString(v)) << "\n";
        return;
    }
    if (!F_PesquisaGlobal7Report) throw ScriptError{QStringLiteral("the multi-select search dialog does not exist")};
    F_PesquisaGlobal7Report->parametrosPesquisa.Sql = statement;
    const std::optional<QStringList> texts = F_PesquisaGlobal7Report->Open();
    if (!texts) {
        out << "returned: (null)\n";
        return;
    }
    for (const QString& t : *texts) out << "returned: " << t << "\n";
}

}  // namespace arven::host
