#pragma once
// The posting plant (lot 40: animals 41, 42 and 43 with badges C41..C43,
// 41 weighed) driven through the animal grid's marks: a click on a row's
// check box, the marked animals as the grid shows them.
#include "lot_detail_posting_fixture.h"

#include "platform/ui/grid_model.h"

#include <QAbstractItemModel>

namespace arven::eartag_testing {

class LotDetailSelectionTest : public LotDetailPostingTest {
protected:
    int columnOf(ui::GridColumn* c) const
    {
        const auto& cols = detail->DTVGta->columns();
        return static_cast<int>(std::find(cols.begin(), cols.end(), c) - cols.begin());
    }

    // The grid view's row of `animal` (-1 when not shown).
    int rowOf(int animal) const
    {
        QAbstractItemModel* m = detail->DTVGta->model();
        const int id = columnOf(detail->DTVGtaID_REGISTRO_ABATE);
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, id).data(Qt::EditRole).toInt() == animal) return r;
        return -1;
    }

    // A click on the animal's check box, as the operator makes it.
    void click(int animal)
    {
        QAbstractItemModel* m = detail->DTVGta->model();
        const QModelIndex i = m->index(rowOf(animal), columnOf(detail->cbEtiquetas));
        ASSERT_TRUE(i.isValid()) << animal;
        const bool on = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        ASSERT_TRUE(m->setData(i, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    }

    // The marked animals, in the view's order.
    std::vector<int> marked() const
    {
        data::ClientDataSet& cds = *detail->cds_Brincos;
        const int id = cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).index();
        std::vector<int> out;
        for (int src : detail->markedRecords()) out.push_back(static_cast<int>(cds.valueAt(src, id).toInt()));
        return out;
    }

    int current() const { return static_cast<int>(detail->cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger()); }

    QStringList animalsOfLot()
    {
        return rows(QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                   "WHERE ID_LOTE_ABATE = 40 ORDER BY ID_REGISTRO_ABATE"));
    }
};

}  // namespace arven::eartag_testing
