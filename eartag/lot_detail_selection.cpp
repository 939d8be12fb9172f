// The marked animals of the lot detail window (U_ManutencaoBrincosDetalhe,
// the ETIQUETA check box of the animal grid): the rows the multi-record
// operations walk, read from the grid view as shown.
#include "eartag/lot_detail_window.h"

#include "platform/data/value.h"
#include "platform/ui/grid_model.h"

#include <QSortFilterProxyModel>

namespace arven {

std::vector<int> TF_ManutencaoBrincosDetalhe::markedRecords() const
{
    std::vector<int> out;
    const auto& cols = DTVGta->columns();
    int mark = -1;
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        if (cols[c] == cbEtiquetas) mark = c;
    if (mark < 0 || !cds_Brincos->active()) return out;
    QAbstractItemModel* shown = DTVGta->model();
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(shown);
    ui::GridModel* m = DTVGta->gridModel();
    for (int r = 0; r < shown->rowCount(); ++r) {
        const int src = proxy ? proxy->mapToSource(proxy->index(r, 0)).row() : r;
        const QVariant v = m->value(src, mark);
        if (!data::isNull(v) && data::valueToString(v) == QLatin1String("1")) out.push_back(src);
    }
    return out;
}

bool TF_ManutencaoBrincosDetalhe::MaisDeUmMarcado() const
{
    return markedRecords().size() >= 2;
}

}  // namespace arven
