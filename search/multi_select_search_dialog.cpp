// TF_PesquisaGlobal7Report (unit C_PesquisaGlobal7Report): the multi-select search dialog's window, statement, situation filter and row marks.
#include "search/multi_select_search_dialog.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "search/search_predicate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace arven {

// Starts null; nothing in this file creates the instance.
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace {

constexpr int kShownColumns = 10;  // the check box and the nine data columns; grdAtivo is the eleventh

// The flag column comes from the calling module, not from the operator:
// a plain name goes in as written (the server folds its case), anything
// else as a quoted identifier.
QString activeColumn(const QString& name)
{
    // Example: FL_ATIVO matches and goes in unquoted, while 1ATIVO (leading digit) or "Ativo X"
    // (space) fails and is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    return plain.match(name).hasMatch() ? name : quotedIdentifier(name);
}

}  // namespace

// Panel1, root_, the toolbar buttons, the combos and the menu items used below come from
// SearchDialog; this constructor only adds the situation boxes, the grid and the mark buttons.
TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* owner)
    : SearchDialog(QStringLiteral("F_PesquisaGlobal7Report"), owner)
{
    resize(600, 440);

    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(Panel1, 1);
    pnlAtivo = new ui::Panel(top, QStringLiteral("pnlAtivo"));
    auto* situations = new QVBoxLayout(pnlAtivo);
    chkAtivos = new ui::CheckBox(pnlAtivo, QStringLiteral("chkAtivos"), QStringLiteral("Ativos"));
    chkInativos = new ui::CheckBox(pnlAtivo, QStringLiteral("chkInativos"), QStringLiteral("Inativos"));
    chkAtivos->setChecked(true);
    situations->addWidget(chkAtivos);
    situations->addWidget(chkInativos);
    topRow->addWidget(pnlAtivo);
    root_->addWidget(top);

    cxGrid1DBTableView1 = new ui::GridView(this, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setOptionsInserting(false);
    cxGrid1DBTableView1->setOptionsDeleting(false);
    cxGrid1DBTableView1->setOptionsEditing(true);  // the check-box column only; the others are read only
    QPalette pal = cxGrid1DBTableView1->palette();
    pal.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1DBTableView1->setPalette(pal);
    cxGrid1DBTableView1->setDataSource(&DataSource1);
    // The check-box column stores "1" when checked and "0" when unchecked; openAndPick binds it to
    // a field.
    grdColunSelecionado = cxGrid1DBTableView1->addColumn(QStringLiteral("grdColunSelecionado"), QString(),
                                                         QStringLiteral("Sel"), 24);
    grdColunSelecionado->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    // Columns 2 to 10 fill grid positions 1 to 9, after the check box at position 0, so grdAtivo
    // lands at position 10.
    for (int i = 2; i <= kShownColumns; ++i)
        cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i), QString())
            ->setReadOnly(true);
    grdAtivo = cxGrid1DBTableView1->addColumn(QStringLiteral("grdAtivo"), QString());
    grdAtivo->setReadOnly(true);
    // grdAtivo is never shown; the cell drawing handler reads it only to find the flag field.
    grdAtivo->setVisible(false);
    for (ui::GridColumn* col : cxGrid1DBTableView1->columns())
        col->setHeaderAlignment(Qt::AlignCenter);
    cxGrid1DBTableView1->OnDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1DBTableView1->OnCustomDrawCell = [this](ui::GridColumn& c, int record, QColor& text, QColor& bg) {
        cxGrid1DBTableView1CustomDrawCell(c, record, text, bg);
    };
    root_->addWidget(cxGrid1DBTableView1, 1);

    pnlMultiplasSelecao = new ui::Panel(this, QStringLiteral("pnlMultiplasSelecao"));
    auto* marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(2, 2, 2, 2);
    b_SelecionarTodos = new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"),
                                            QStringLiteral("☑"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"),
                                           QStringLiteral("☐"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"),
                                            QStringLiteral("⇄"), QStringLiteral("Inverter Seleção"));
    for (auto* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        b->setAutoRaise(true);
        marks->addWidget(b);
    }
    marks->addStretch(1);
    root_->addWidget(pnlMultiplasSelecao);

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Localizar1->OnClick = [this] { Localizar1Click(); };
    Word_Search->OnChange = [this] { Word_SearchChange(); };
    chkAtivos->OnClick = [this] { chkAtivosClick(); };
    chkInativos->OnClick = [this] { chkInativosClick(); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    // The create handler's reset, done here so that a caller who fills the
    // parameters before the first Open keeps them.
    LimpaParametrosPesquisa();
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report()
{
    releaseControls();
}

QString TF_PesquisaGlobal7Report::Predicado(const QString& operador, const QString& valor)
{
    return arven::Predicado(operador, valor);
}

void TF_PesquisaGlobal7Report::LimpaParametrosPesquisa()
{
    // Every search parameter returns to its default, so the next caller starts from scratch.
    parametrosPesquisa = TParametrosPesquisa{};
}

bool TF_PesquisaGlobal7Report::activePanelShown() const
{
    // isHidden reads the panel's own flag, so the answer holds even before the window itself is
    // shown.
    return !pnlAtivo->isHidden();
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    // isModal is true while the window is showing, that is, while a first caller is still waiting
    // for its answer.
    if (isModal()) {
        // The one instance is busy with its first caller: the second caller
        // wrote into the shared parameters before asking, so they go back.
        parametrosPesquisa = shownParameters_;
        return std::nullopt;
    }
    try {
        return openAndPick();
    } catch (...) {
        // Nothing is shown and nothing reaches the caller: no list is the answer.
        try {
            // Errors from closing are swallowed so that the first failure is the one that decides
            // the outcome, which is no list.
            cdsMain.close();
        } catch (...) {
        }
        LimpaParametrosPesquisa();
        return std::nullopt;
    }
}

std::optional<QStringList> TF_PesquisaGlobal7Report::openAndPick()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi);
    grdColunSelecionado->setVisible(multi);

    // Example: "SELECT NOME, ATIVO FROM T" sets the flag column to ATIVO; the match ignores case
    // and also matches any longer word that contains ATIVO.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    // This line must follow the setVisible just above, because activePanelShown reads the panel's
    // state.
    grdAtivo->setFieldName(activePanelShown() ? p.nomeCampoAtivo : QString());

    // Opens cdsMain on the statement, so its fields are known to the column loop below.
    MontaSQLPesquisa();

    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);
    ComboBox1->clear();
    const auto& cols = cxGrid1DBTableView1->columns();
    int activeAt = -1;
    int selAt = -1;
    for (int i = 0; i < cdsMain.fieldCount(); ++i) {
        const QString name = cdsMain.field(i).fieldName();
        ComboBox1->addItem(name);
        if (name.toUpper() == p.nomeCampoAtivo.toUpper())
            activeAt = i;
        // Example: in multi mode the fields SEL, CODIGO and NOME go to positions 0 (the check
        // box), 1 and 2; in single mode CODIGO goes to position 1. Fields that would reach
        // position 10 or beyond get no column.
        const int column = multi ? i : i + 1;
        if (multi && name.toUpper() == QLatin1String("SEL"))
            selAt = i;
        if (column < kShownColumns)
            cols[column]->setFieldName(name);
    }
    // Any column past the last field is unbound, so the fields of an earlier statement do not stay
    // attached.
    for (int column = (multi ? cdsMain.fieldCount() : cdsMain.fieldCount() + 1); column < kShownColumns; ++column)
        cols[column]->setFieldName(QString());
    if (activeAt >= 0)
        ComboBox1->removeItem(activeAt);
    // Example: in single mode, with fields CODIGO, NOME and ATIVO where ATIVO comes last, the
    // count is 2, so shown is 3 and only positions 1 and 2 stay visible.
    const int shown = ComboBox1->count() + (multi ? 0 : 1);
    for (int column = 1; column < kShownColumns; ++column)
        cols[column]->setVisible(column < shown);
    if (multi)
        grdColunSelecionado->setCaption(QString());
    // In multi mode the count here still includes SEL, which is removed only afterwards.
    if (ComboBox1->count() > 3) {
        cxGrid1DBTableView1->setOptionsAutoWidth(false);
        cxGrid1DBTableView1->resizeColumnsToContents();
    } else {
        cxGrid1DBTableView1->setOptionsAutoWidth(true);
    }
    const int sel = ComboBox1->findText(QStringLiteral("SEL"), Qt::MatchFixedString);
    if (sel >= 0)
        ComboBox1->removeItem(sel);
    // A DefaultField that does not parse as a number converts to 0, giving index -1.
    ComboBox1->setItemIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setItemIndex(p.DefaultOperator.toInt() - 1);

    // From this point cdsMain is closed on every exit, normal or thrown, and any error from that
    // close is swallowed.
    struct CloseAtEnd {
        data::ClientDataSet& ds;
        ~CloseAtEnd()
        {
            try {
                ds.close();
            } catch (...) {
            }
        }
    } closeAtEnd{cdsMain};
    // Kept so that a nested Open, called while this one is showing, can restore the parameters it
    // overwrote.
    shownParameters_ = p;
    if (ShowModal() != ui::mrOk) {
        LimpaParametrosPesquisa();
        return std::nullopt;
    }

    // A check-box edit still pending on the current row is posted, so its mark counts in the loop
    // below.
    if (cdsMain.state() == data::DataSetState::Edit)
        cdsMain.post();
    QStringList result;
    const int resultField = p.ResultField.toInt();
    if (multi) {
        if (selAt < 0)
            throw EDatabaseError(QStringLiteral("Field 'SEL' not found"));
        // The result field is counted from SEL; example: SEL at 0 with ResultField 1 reads field
        // 1.
        const int at = selAt + resultField;
        if (at < 0 || at >= cdsMain.fieldCount())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(at));
        if (cdsMain.recordCount() == 1) {
            // A single row is returned whether or not it is marked.
            result << data::valueToString(cdsMain.valueAt(0, at));
        } else {
            for (int r = 0; r < cdsMain.recordCount(); ++r)
                if (data::valueToString(cdsMain.valueAt(r, selAt)) == QLatin1String("1"))
                    result << data::valueToString(cdsMain.valueAt(r, at));
        }
    } else {
        if (resultField < 1 || resultField > cdsMain.fieldCount())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(resultField - 1));
        // In single mode the result is the current row's value, converted to text.
        result << cdsMain.field(resultField - 1).asString();
    }
    LimpaParametrosPesquisa();
    return result;
}

void TF_PesquisaGlobal7Report::MontaSQLPesquisa(const QString& searchLine, const QString& activeLine)
{
    // The active-flag line goes in only together with a search line, and it is placed after the
    // order marker; its text begins with AND (B_LocalizaClick).
    QStringList lines{QStringLiteral("SELECT T.*  FROM ("), withoutClosingLineBreak(parametrosPesquisa.Sql),
                      QStringLiteral(") T "), kWhereMarker};
    if (!searchLine.isEmpty())
        lines << searchLine;
    lines << kOrderMarker;
    if (activePanelShown() && !searchLine.isEmpty())
        lines << activeLine;
    cdsMain.close();
    query.setSQL(lines);
    cdsMain.open();
}

void TF_PesquisaGlobal7Report::FormShow()
{
    // The check-box handlers below raise and then clear this flag themselves; it is reset here so
    // that the final search can accept a single row.
    vAtualizandoCheck = false;
    if (!chkAtivos->isChecked()) {
        chkAtivos->setChecked(true);
        // Each forced change re-runs the search with the flag raised, so none of these searches
        // accepts a row on its own.
        chkAtivosClick();
    }
    if (chkInativos->isChecked()) {
        chkInativos->setChecked(false);
        chkInativosClick();
    }
    Word_Search->setFocus();
    Word_Search->selectAll();
    // The search runs with Ativos only, and a single row found here is accepted at once.
    B_LocalizaClick();
}

bool TF_PesquisaGlobal7Report::CloseQuery()
{
    // Closing is never refused; any close other than OK clears the caller's parameters.
    if (ModalResult() != ui::mrOk)
        LimpaParametrosPesquisa();
    return true;
}



void TF_PesquisaGlobal7Report::Localizar1Click()
{
    // Goes through the button's Click, so the same handler runs as for the toolbar.
    B_Localiza->Click();
    cxGrid1DBTableView1->setFocus();
}


void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // With both situations unchecked no query is sent, and the rows already shown stay as they
    // are.
    if (activePanelShown() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageBox(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::kCaptionInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    {
        ui::HourglassCursor hourglass;
        const QString line =
            searchConditionLine(ComboBox1->Text(), ComboBox2->Text(), Word_Search->text(), fields_.letterCase());
        QString active;
        const QString name = activeColumn(parametrosPesquisa.nomeCampoAtivo);
        // Example: Ativos alone adds " AND ATIVO = 1 ", Inativos alone adds " = 0 ", and both
        // together add nothing, so all rows are shown.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            active = QStringLiteral(" AND ") + name + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            active = QStringLiteral(" AND ") + name + QStringLiteral(" = 0 ");
        MontaSQLPesquisa(line, active);
    }
    // While a check box is being handled, the search neither accepts a single row nor moves to the
    // first row.
    if (vAtualizandoCheck)
        return;
    const int rows = cdsMain.recordCount();
    // Exactly one row accepts the dialog at once; two or more move the cursor to the first row;
    // none does nothing.
    if (rows == 1)
        B_OK->Click();
    else if (rows > 1)
        cdsMain.first();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    vAtualizandoCheck = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{vAtualizandoCheck};
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    chkAtivosClick();  // the same search; the boxes' states say which rows
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // In multi mode the double-clicked row is marked before the dialog is accepted, so it is
        // part of the list.
        cdsMain.edit();
        cdsMain.fieldByName(QStringLiteral("SEL")).setValue(1);
        cdsMain.post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobal7Report::markAll(int mark)
{
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    // The current record is kept and restored, so marking leaves the cursor where the operator
    // left it.
    const int keep = cdsMain.recNo();
    data::DataSetField& sel = cdsMain.fieldByName(QStringLiteral("SEL"));
    const int rows = cxGrid1DBTableView1->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        // Each grid row is focused in turn so that it becomes the record that sel reads and
        // writes.
        cxGrid1DBTableView1->setFocusedRowIndex(r);
        // A mark of -1 inverts: "0" becomes 1 and any other value, null included, becomes 0.
        const int now = mark >= 0 ? mark : (data::valueToString(sel.value()) == QLatin1String("0") ? 1 : 0);
        cdsMain.edit();
        sel.setValue(now);
        cdsMain.post();
    }
    cdsMain.setRecNo(keep);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick() { markAll(1); }
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick() { markAll(0); }
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick() { markAll(-1); }

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(ui::GridColumn&, int record, QColor& text,
                                                                 QColor& background)
{
    // The selected row keeps the view's white on #0A246A.
    background = Qt::white;
    text = Qt::black;
    if (!activePanelShown() || !cdsMain.active())
        return;
    // The flag field is found by grdAtivo's field name; if there is no such field the default
    // colours stay.
    data::DataSetField* flag = cdsMain.findField(grdAtivo->FieldName());
    if (!flag)
        return;
    int at = 0;
    // The field's position is found by comparing addresses, because displayTextAt takes a
    // position.
    while (&cdsMain.field(at) != flag)
        ++at;
    // A row whose flag does not read exactly "1", for example "0" or an empty value, is drawn in
    // red.
    if (cdsMain.displayTextAt(record, at) != QLatin1String("1"))
        text = Qt::red;
}

}  // namespace arven
