#pragma once
// TF_PesquisaGlobal_av (unit C_PesquisaGlobal_av), the lookup search dialog: the rows of a lookup statement in a grid, a word
// search on one column with a comparison operator, and the value of one
// column of the chosen row as the result. With a packet size of -1 every row
// is fetched and the search filters them locally as the operator types;
// with any other size rows come in packets and every search and sort is a
// new server query, rebuilt between the marker lines of its text.
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/speed_button.h"
#include "search/search_style.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace arven {

class TF_PesquisaGlobal_av : public ui::Form {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal_av(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal_av() override;

    // Shows the rows of `SQL` modally; returns the value of the column at
    // 1-based ResultField of the chosen row, or null when cancelled.
    // DefaultField and DefaultOperator are 1-based positions in the column
    // and operator lists; OrderField, when not empty, names a column to
    // order by.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  int PacketRecord, const QString& OrderField = {});

    // The predicate for an operator item and a value (see search_predicate.h).
    static QString Predicado(const QString& operador, const QString& valor);

    // The column captions of the statement and the statement without them.
    void ExtraiCampos(const QString& SQL);
    const QStringList& Campos() const { return Campos_; }
    const QString& Select() const { return Select_; }

    bool serverMode() const { return packetRecord_ != -1; }
    // 1 while word search is on.
    int Tag = 0;

    // Handlers.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Localizar1Click();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Word_SearchChange();
    // Server mode: the query orders by the grid's sorted columns.
    void cxGrid1DBTableView1DataControllerSortingChanged();

    // The grid's sorted columns in sort order (server mode keeps its own
    // list, since the fetched packet is never sorted locally).
    const std::vector<ui::GridColumn*>& sortedColumns() const { return sorted_; }
    // Sorts by `columns` (empty: no sorting) as the operator's header clicks do.
    void setSortedColumns(const std::vector<ui::GridColumn*>& columns);

    // Components.
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::ComboBox* ComboBox1;
    ui::Label* Label2;
    ui::ComboBox* ComboBox2;
    ui::Label* Label3;
    ui::Edit* Word_Search;
    ui::Panel* PanelRadioCheck;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::Panel* Panel4;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel3;
    ui::GridView* cxGrid1DBTableView1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    data::Query qryPesquisa;
    data::Provider dsp;
    data::ClientDataSet cdsPesquisa;
    data::DataSource dtsPesquisa;

protected:
    void FormShow() override;
    bool FormKeyPress(QKeyEvent* event) override;

private:
    void FormClose();
    void searchLocal();
    void searchServer();
    void headerClicked(int section, bool removing);

    QStringList Campos_;
    QString Select_;
    int packetRecord_ = -1;
    std::vector<ui::GridColumn*> sorted_;
};

}  // namespace arven
