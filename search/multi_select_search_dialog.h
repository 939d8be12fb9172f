#pragma once
// TF_PesquisaGlobal7Report (unit C_PesquisaGlobal7Report), the multi-select
// search dialog: the multi-row sister of the global search dialog, a service
// of the library for the suite's other modules through its one instance
// F_PesquisaGlobal7Report. The caller fills parametrosPesquisa and calls
// Open; the result is the chosen column of the one picked row, or of every
// row the operator ticked. Rows may be restricted to active or inactive ones
// by a flag column, and inactive rows are painted red.
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/speed_button.h"
#include "search/search_dialog.h"
#include "search/search_parts.h"
#include "search/search_style.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace arven {

// What the caller asks of one Open; reset to these defaults whenever the
// dialog is created, closes without OK, or returns.
struct TParametrosPesquisa {
    QString Sql;
    // 1-based: among all fields, or with multiple selection among the fields after SEL.
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;  // "Contendo"
    // The active-flag column (1 active, 0 inactive); empty for none.
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;
    // Rows are ticked in a check-box column bound to the statement's SEL field.
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal7Report : public SearchDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. On OK a list of the
    // result column's texts; no list when cancelled or when anything fails
    // (the failure is neither shown nor passed on). Opened again while it is
    // shown (a caller inside a caller), it gives no list at once and the
    // search under way keeps its statement and its parameters.
    std::optional<QStringList> Open();

    static QString Predicado(const QString& operador, const QString& valor);

    // Handlers.
    void B_LocalizaClick();
    void Localizar1Click();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void cxGrid1DBTableView1CustomDrawCell(ui::GridColumn& column, int record, QColor& text, QColor& background);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Components.
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::GridView* cxGrid1DBTableView1;
    // grdColunSelecionado, cxGrid1DBTableView1Column2 .. Column10, grdAtivo.
    ui::GridColumn* grdColunSelecionado;
    ui::GridColumn* grdAtivo;

protected:
    void FormShow() override;
    bool CloseQuery() override;

private:
    // Rebuilds the statement from scratch with a search line and an active
    // line (both may be empty) and opens it.
    void MontaSQLPesquisa(const QString& searchLine = {}, const QString& activeLine = {});
    void LimpaParametrosPesquisa();
    std::optional<QStringList> openAndPick();
    bool activePanelShown() const;
    // Sets SEL on every row in the grid's order: 1, 0, or -1 for the opposite.
    void markAll(int mark);

    bool vAtualizandoCheck = false;
    // The parameters of the Open being shown, put back when a nested caller
    // overwrote them.
    TParametrosPesquisa shownParameters_;
};

// The library's one instance, created when it loads and released by LibExit.
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

}  // namespace arven
