#include "host/script_shared_dialogs.h"

#include "host/script_error.h"
#include "platform/data/value.h"
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"

namespace arven::host {

void openSharedDialog(const QString& kind, const QString& statement, QTextStream& out)
{
    // Each dialog is one shared instance: opened again from inside itself it
    // would refuse (the global one with an error, the multi-select one with
    // no list), so the script says why instead.
    const auto alreadyOpen = [](const QString& which) {
        return ScriptError{QStringLiteral("the %1 search dialog is already open; one instance serves one caller at a "
                                          "time: close it (B_OK or B_Cancela) before opening it again")
                               .arg(which)};
    };
    if (kind == QLatin1String("global")) {
        if (!F_PesquisaGlobal7) throw ScriptError{QStringLiteral("the global search dialog does not exist")};
        if (F_PesquisaGlobal7->isModal()) throw alreadyOpen(QStringLiteral("global"));
        // Result column 1, search column 1, "Contendo" (third operator), word search.
        const QVariant v = F_PesquisaGlobal7->Open(statement, 1, 1, 3, pgStyle::pgWordSearch);
        out << "returned: " << (data::isNull(v) ? QStringLiteral("(null)") : data::valueToString(v)) << "\n";
        return;
    }
    if (!F_PesquisaGlobal7Report) throw ScriptError{QStringLiteral("the multi-select search dialog does not exist")};
    if (F_PesquisaGlobal7Report->isModal()) throw alreadyOpen(QStringLiteral("multi-select"));
    F_PesquisaGlobal7Report->parametrosPesquisa.Sql = statement;
    const std::optional<QStringList> texts = F_PesquisaGlobal7Report->Open();
    if (!texts) {
        out << "returned: (null)\n";
        return;
    }
    for (const QString& t : *texts) out << "returned: " << t << "\n";
}

}  // namespace arven::host
