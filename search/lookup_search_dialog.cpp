/*
 * Builds the lookup window in code, then Open loads the caller's statement into cdsPesquisa, which
 * reads through dsp from qryPesquisa, shows it modally and returns one column of the current row.
 * With a packet size of -1 the statement goes into the client dataset's command text, and each
 * search sets a filter on the rows already fetched. With any other size the statement sits in the
 * query's SQL between marker lines, and each search or header click rewrites its own line and
 * reopens. ExtraiCampos fills Campos_, which FormShow later uses for the grid captions. sorted_
 * carries the server ordering from one header click to the next.
 */
#include "search/lookup_search_dialog.h"

#include "platform/data/errors.h"
#include "platform/data/text_case.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "search/search_predicate.h"
#include "search/search_statement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace arven {

namespace {

// Colours as the suite stores them: red in the low byte.
QColor suiteColor(int bgr)
{
    // Each channel takes one byte of the value, and any bits above the third byte are dropped.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace

TF_PesquisaGlobal_av::TF_PesquisaGlobal_av(QWidget* owner)
    : ui::Form(owner),
      qryPesquisa(nullptr, QStringLiteral("qryPesquisa")),
      dsp(&qryPesquisa, QStringLiteral("dsp")),
      cdsPesquisa(QStringLiteral("cdsPesquisa")),
      dtsPesquisa(&cdsPesquisa, QStringLiteral("dtsPesquisa"))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal_av"));
    // Local mode later clears the query's SQL and uses the command text instead, while server mode
    // does the reverse (Open), so the same provider chain serves both.
    cdsPesquisa.setProvider(&dsp);
    resize(454, 379);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    auto* fields = new QVBoxLayout;
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Campo"));
    ComboBox1 = new ui::ComboBox(Panel1, QStringLiteral("ComboBox1"));
    Label2 = new ui::Label(Panel1, QStringLiteral("Label2"), QStringLiteral("Operador"));
    ComboBox2 = new ui::ComboBox(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->addItems(searchOperators());
    Label3 = new ui::Label(Panel1, QStringLiteral("Label3"), QStringLiteral("Procurar por"));
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    auto* row1 = new QHBoxLayout;
    row1->addWidget(Label1);
    row1->addWidget(ComboBox1, 2);
    row1->addWidget(Label2);
    row1->addWidget(ComboBox2, 1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(Label3);
    row2->addWidget(Word_Search, 1);
    fields->addLayout(row1);
    fields->addLayout(row2);
    top->addLayout(fields, 1);
    PanelRadioCheck = new ui::Panel(Panel1, QStringLiteral("PanelRadioCheck"));
    auto* radios = new QVBoxLayout(PanelRadioCheck);
    RadioMaiuscula = new ui::RadioButton(PanelRadioCheck, QStringLiteral("RadioMaiuscula"),
                                         QStringLiteral("&Maiúsculas"));
    RadioMinuscula = new ui::RadioButton(PanelRadioCheck, QStringLiteral("RadioMinuscula"),
                                         QStringLiteral("Mi&núsculas"));
    RadioIdentico = new ui::RadioButton(PanelRadioCheck, QStringLiteral("RadioIdentico"),
                                        QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    top->addWidget(PanelRadioCheck);
    root->addWidget(Panel1);

    Panel4 = new ui::Panel(this, QStringLiteral("Panel4"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new ui::Panel(Panel4, QStringLiteral("ToolBar1"));
    ToolBar1->setColor(Qt::white);
    auto* tb = new QHBoxLayout(ToolBar1);
    tb->setContentsMargins(2, 2, 2, 2);
    B_OK = new ui::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
    B_Tabela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    // The button stays disabled until Word_SearchChange sees some text in the search box.
    B_Localiza->setEnabled(false);
    for (auto* b : {B_OK, B_Cancela, B_Localiza, B_Tabela})
        tb->addWidget(b);
    tb->addStretch(1);
    p4->addWidget(ToolBar1);
    root->addWidget(Panel4);

    Panel3 = new ui::Panel(this, QStringLiteral("Panel3"));
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new ui::GridView(Panel3, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setOptionsEditing(false);
    cxGrid1DBTableView1->setOptionsInserting(false);
    cxGrid1DBTableView1->setOptionsDeleting(false);
    cxGrid1DBTableView1->setAlternatingRowColors(true);
    QPalette pal = cxGrid1DBTableView1->palette();
    pal.setColor(QPalette::AlternateBase, suiteColor(15529204));
    pal.setColor(QPalette::Highlight, suiteColor(10407887));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    cxGrid1DBTableView1->setPalette(pal);
    cxGrid1DBTableView1->setDataSource(&dtsPesquisa);
    // A double-click accepts the row under the cursor exactly as the OK button does.
    cxGrid1DBTableView1->OnDblClick = [this] { B_OKClick(); };
    p3->addWidget(cxGrid1DBTableView1);
    root->addWidget(Panel3, 1);

    // Keys are handled by the window (FormKeyPress); the items show them.
    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(this, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"));
    N1 = PopupMenu1->addItem(this, QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = PopupMenu1->addItem(this, QStringLiteral("OK1"), QStringLiteral("OK"));
    Cancela1 = PopupMenu1->addItem(this, QStringLiteral("Cancela1"), QStringLiteral("Cancela"));
    PopupMenu2 = new ui::PopupMenu(Word_Search, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(Word_Search, QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    // Return belongs to both OK1 and Localizar1, and FormKeyPress picks between them by which
    // widget has the focus.
    for (auto [item, key] : {std::pair{Pesquisar1, Qt::Key_F3}, std::pair{OK1, Qt::Key_Return},
                             std::pair{Cancela1, Qt::Key_Escape}, std::pair{Localizar1, Qt::Key_Return}}) {
        item->setShortcut(QKeySequence(key));
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Localizar1->OnClick = [this] { Localizar1Click(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    Word_Search->OnChange = [this] { Word_SearchChange(); };

    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!serverMode())
            return;  // local mode: the grid sorts the fetched rows itself
        // Holding Ctrl while clicking a title takes that column out of the ordering instead of
        // ordering by it.
        const bool removing = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        ui::invoke([&] { headerClicked(section, removing); });
    });
    // Clearing Campos_ on close keeps the captions of one statement from reaching the next Open.
    OnClose = [this] { FormClose(); };
}

TF_PesquisaGlobal_av::~TF_PesquisaGlobal_av()
{
    releaseControls();
}

QString TF_PesquisaGlobal_av::Predicado(const QString& operador, const QString& valor)
{
    return arven::Predicado(operador, valor);
}

// Example: for `SELECT CODIGO "Código", NOME "Nome" FROM T` plus a line break, Campos_ becomes
// [Código, Nome] and Select_ becomes the statement with both quoted names cut out, leaving `SELECT
// CODIGO , NOME  FROM T`.
void TF_PesquisaGlobal_av::ExtraiCampos(const QString& SQL)
{
    Select_ = SQL;
    Campos_.clear();
    // The scan stops before the final character, so a quote in that position is never taken as an
    // opening quote.
    const qsizetype last = SQL.size() - 1;  // the closing line break is never part of a name
    qsizetype i = 0;
    while (i < last) {
        if (SQL[i] != QLatin1Char('"')) {
            ++i;
            continue;
        }
        const qsizetype close = SQL.indexOf(QLatin1Char('"'), i + 1);
        // An unmatched quote ends the scan, and the rest of Select_ is left unchanged.
        if (close < 0 || close > last)
            break;
        const QString name = SQL.mid(i + 1, close - i - 1);
        if (!name.isEmpty()) {
            // A name already listed, also inside a longer one, is not listed
            // again, but its quoted occurrences still leave the statement.
            if (!Campos_.join(QLatin1Char('\n')).contains(name))
                Campos_.append(name);
            // remove takes out every occurrence of the quoted name, so a caption repeated later in
            // the statement disappears here as well.
            Select_.remove(QLatin1Char('"') + name + QLatin1Char('"'));
        }
        // Scanning resumes after the closing quote so that quote is not read as the start of
        // another name.
        i = close + 1;
    }
}

QVariant TF_PesquisaGlobal_av::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    pgStyle Style, int PacketRecord, const QString& OrderField)
{
    // Set first because serverMode() reads it in every step that follows, including the column
    // setup in FormShow.
    packetRecord_ = PacketRecord;
    // The dataset is closed before its packet size changes and before its source statement is
    // swapped.
    cdsPesquisa.close();
    cdsPesquisa.setPacketRecords(PacketRecord);
    // Orderings clicked during a previous Open are dropped, so the new statement starts in its own
    // order.
    sorted_.clear();

    ExtraiCampos(SQL);

    // Example: an OrderField of " NOME " is trimmed and becomes "ORDER BY " followed by the quoted
    // identifier for NOME; an OrderField of blanks gives no ordering.
    const QString order = OrderField.trimmed().isEmpty()
                              ? QString()
                              : QStringLiteral("ORDER BY ") + quotedIdentifier(OrderField.trimmed());
    if (!serverMode()) {
        qryPesquisa.setSQL(QString());
        // Local mode wraps Select_, the statement with its quoted captions removed, so the fields
        // keep their plain names.
        QString text = QStringLiteral("SELECT * FROM (") + Select_ + QStringLiteral(")");
        if (!order.isEmpty())
            text += QLatin1Char(' ') + order;
        cdsPesquisa.setCommandText(text);
    } else {
        // Server mode wraps the untouched statement, and it leaves a marker line each for the
        // search condition and the ordering that searchServer and the sort handler rewrite later.
        QStringList lines{QStringLiteral("SELECT * FROM ("), withoutClosingLineBreak(SQL), QStringLiteral(")"), kWhereMarker,
                          kOrderMarker};
        if (!order.isEmpty())
            lines << order;
        // The command text is cleared so the provider takes its rows from the query's SQL.
        cdsPesquisa.setCommandText(QString());
        qryPesquisa.setSQL(lines);
    }
    cdsPesquisa.open();

    if (Style == pgStyle::pgWordSearch) {
        Panel1->setVisible(true);
        B_Localiza->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Campos_);
        // Example: DefaultField 1 selects the first caption. ROWID is removed afterwards;
        // MatchFixedString compares without regard to case, so "rowid" is removed too.
        ComboBox1->setItemIndex(DefaultField - 1);
        const int rowid = ComboBox1->findText(QStringLiteral("ROWID"), Qt::MatchFixedString);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setItemIndex(DefaultOperator - 1);
        // FormShow reads Tag to decide whether the search box or the grid takes the focus.
        Tag = 1;
    } else {
        Panel1->setVisible(false);
        B_Localiza->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // Cancel, or any result other than mrOk, returns an invalid QVariant without reading a row.
    if (ShowModal() != ui::mrOk)
        return {};
    QVariant result;
    if (cdsPesquisa.active()) {
        // Example: a ResultField of 0 raises the exception with index -1 in its message.
        if (ResultField < 1 || ResultField > cdsPesquisa.fieldCount())
            throw Exception(QStringLiteral("List index out of bounds (%1)").arg(ResultField - 1));
        // An open but empty result leaves result null.
        if (!cdsPesquisa.isEmpty())
            result = cdsPesquisa.field(ResultField - 1).value();
        // The filter is dropped and the dataset closed, so the next Open starts unfiltered.
        cdsPesquisa.setFiltered(false);
        cdsPesquisa.setFilter(QString());
        cdsPesquisa.close();
    }
    // A database null is returned as an invalid QVariant, the same value a cancel gives.
    return data::isNull(result) ? QVariant() : result;
}

void TF_PesquisaGlobal_av::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1DBTableView1->setFocus();
    }
    // Columns are created only while the grid has none, so they are built from the fields of the
    // first Open that reaches this point with an open dataset.
    if (cxGrid1DBTableView1->columns().empty() && cdsPesquisa.active()) {
        for (int i = 0; i < cdsPesquisa.fieldCount(); ++i) {
            const QString field = cdsPesquisa.field(i).fieldName();
            auto* col = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1") + field, field);
            col->setReadOnly(true);
            col->setFilterable(!serverMode());
            // Server mode sorts on the server (headerClicked), never the fetched packet.
            col->setSortable(!serverMode());
        }
    }
    const auto& cols = cxGrid1DBTableView1->columns();
    // Captions are matched by position, so Campos_[0] goes to the first column, and the loop stops
    // at whichever list is shorter.
    for (int i = 0; i < Campos_.size() && i < static_cast<int>(cols.size()); ++i)
        cols[i]->setCaption(Campos_[i]);
}

void TF_PesquisaGlobal_av::FormClose()
{
    Campos_.clear();
}

bool TF_PesquisaGlobal_av::FormKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F3:
        // F3 is consumed even when the menu item is disabled (no word search), so nothing else
        // acts on it.
        if (Pesquisar1->isEnabled())
            Pesquisar1Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return in the search box runs the search and moves the focus to the grid; anywhere else
        // it accepts the current row.
        if (focusWidget() == Word_Search)
            Localizar1Click();
        else
            OK1Click();
        return true;
    case Qt::Key_Escape:
        Cancela1Click();
        return true;
    default:
        return false;
    }
}

void TF_PesquisaGlobal_av::B_OKClick() { setModalResult(ui::mrOk); }
void TF_PesquisaGlobal_av::B_CancelaClick() { setModalResult(ui::mrCancel); }
void TF_PesquisaGlobal_av::Pesquisar1Click() { B_LocalizaClick(); }
void TF_PesquisaGlobal_av::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal_av::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal_av::Localizar1Click()
{
    B_LocalizaClick();
    cxGrid1DBTableView1->setFocus();
}

void TF_PesquisaGlobal_av::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
    // Local mode filters on every keystroke, while server mode waits for an explicit search so
    // that typing does not send one query per key.
    if (!serverMode())
        B_LocalizaClick();
}

void TF_PesquisaGlobal_av::B_LocalizaClick()
{
    ui::HourglassCursor hourglass;
    if (serverMode())
        searchServer();
    else
        searchLocal();
}

void TF_PesquisaGlobal_av::searchLocal()
{
    QString value = Word_Search->text();
    // Idêntico leaves the text exactly as typed.
    if (RadioMaiuscula->isChecked())
        value = data::upperEachCharacter(value);
    else if (RadioMinuscula->isChecked())
        value = data::lowerEachCharacter(value);
    // The filter is switched off first, so an empty search text shows every row again.
    cdsPesquisa.setFiltered(false);
    if (value.isEmpty())
        return;
    const int index = ComboBox1->ItemIndex();
    // The combo position is taken directly as the field position in cdsPesquisa.
    if (index < 0 || index >= cdsPesquisa.fieldCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    const data::DataSetField& field = cdsPesquisa.field(index);
    const QString op = ComboBox2->Text();
    const QString name = quotedIdentifier(field.fieldName());
    QString filter;
    const bool pattern = op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado") ||
                         op == QLatin1String("Contendo");
    if (data::isNumericType(field.dataType()) && pattern) {
        // A pattern on a number is an equality. The value goes in as a number
        // when it reads as one; otherwise as a quoted text, which the filter
        // refuses for a numeric field.
        bool ok = false;
        // Example: a numeric field with "Contendo" and the text " 42 " gives the field name " =
        // 42"; the text "12abc" does not parse as a number and goes in as a quoted literal
        // instead.
        double number = value.trimmed().toDouble(&ok);
        ok = ok && std::isfinite(number);
        filter = name + QStringLiteral(" = ") +
                 (ok ? QString::number(number, 'g', 17) : quotedLiteral(value.trimmed()));
    } else {
        // Text fields, and numeric fields with a non-pattern operator, take the shared predicate
        // built from the operator and the value.
        filter = name + QLatin1Char(' ') + Predicado(op, value);
    }
    cdsPesquisa.setFilter(filter);
    // The filter text is set before filtering is switched on, so the rows are filtered only once,
    // with the new condition.
    cdsPesquisa.setFiltered(true);
}

void TF_PesquisaGlobal_av::searchServer()
{
    // The current lines are read back so that the ordering line written by earlier header clicks
    // stays in place; only the search condition line is replaced.
    QStringList lines = statementLines(qryPesquisa.sql());
    const LetterCase letterCase = RadioMaiuscula->isChecked()   ? LetterCase::Upper
                                  : RadioMinuscula->isChecked() ? LetterCase::Lower
                                                                : LetterCase::AsTyped;
    replaceSearchCondition(lines,
                           searchConditionLine(ComboBox1->Text(), ComboBox2->Text(), Word_Search->text(), letterCase));
    cdsPesquisa.close();
    qryPesquisa.setSQL(lines);
    cdsPesquisa.open();
}

void TF_PesquisaGlobal_av::headerClicked(int section, bool removing)
{
    const auto& cols = cxGrid1DBTableView1->columns();
    // A click outside the known columns, for example a section index past the end, is ignored.
    if (section < 0 || section >= static_cast<int>(cols.size()))
        return;
    // A title click sorts by that column alone; Ctrl+click takes the column
    // out of the sorting.
    ui::GridColumn* col = cols[section];
    std::vector<ui::GridColumn*> next;
    if (removing) {
        // A Ctrl+click on a column that is not in the list leaves the ordering unchanged, but it
        // still runs the query again.
        next = sorted_;
        std::erase(next, col);
    } else {
        next = {col};
    }
    setSortedColumns(next);
}

void TF_PesquisaGlobal_av::setSortedColumns(const std::vector<ui::GridColumn*>& columns)
{
    sorted_ = columns;
    auto* header = cxGrid1DBTableView1->horizontalHeader();
    if (sorted_.empty()) {
        header->setSortIndicatorShown(false);
    } else {
        const auto& cols = cxGrid1DBTableView1->columns();
        // The header shows an indicator only for the first column in the ordering.
        const auto it = std::find(cols.begin(), cols.end(), sorted_.front());
        header->setSortIndicatorShown(true);
        header->setSortIndicator(static_cast<int>(it - cols.begin()), Qt::AscendingOrder);
    }
    // Every change in the ordering goes through the sorting handler, which requeries only in
    // server mode.
    cxGrid1DBTableView1DataControllerSortingChanged();
}

void TF_PesquisaGlobal_av::cxGrid1DBTableView1DataControllerSortingChanged()
{
    if (!serverMode())
        return;
    ui::HourglassCursor hourglass;
    QStringList order;
    for (ui::GridColumn* col : sorted_)
        order << quotedIdentifier(col->FieldName()) + QStringLiteral(" ASC");

    cxGrid1DBTableView1->setUpdatesEnabled(false);
    // The guard turns grid updates back on at every exit, including an exception thrown by open.
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{cxGrid1DBTableView1};
    // The dataset is closed before its query's SQL changes and is reopened with the new ordering.
    cdsPesquisa.close();
    QStringList lines = statementLines(qryPesquisa.sql());
    replaceOrdering(lines, order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")));
    qryPesquisa.setSQL(lines);
    cdsPesquisa.open();
}

}  // namespace arven
