// TF_PesquisaGlobal7 (unit C_PesquisaGlobal7): the global search dialog's window, word search and title ordering.
#include "search/global_search_dialog.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "search/search_predicate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace arven {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* owner) : SearchDialog(QStringLiteral("F_PesquisaGlobal7"), owner)
{
    resize(560, 420);
    // Panel1 sits above the grid, and the grid takes the remaining height with a stretch of 1.
    root_->addWidget(Panel1);

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    // Read only: no editor opens, and the Insert and Ctrl+Delete keys do nothing on these rows.
    DBGrid1->setOptionsEditing(false);
    DBGrid1->setOptionsInserting(false);
    DBGrid1->setOptionsDeleting(false);
    DBGrid1->setDataSource(&DataSource1);
    // Header clicks go to the title-click handler below; the grid's own sort ignores them because
    // cdsMainAfterOpen makes every column not sortable.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    root_->addWidget(DBGrid1, 1);

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens where the operator clicked, mapped from the viewport's coordinates to the
    // screen's.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Localizar1->OnClick = [this] { Localizar1Click(); };
    Word_Search->OnChange = [this] { Word_SearchChange(); };
    // Each open of cdsMain checks the grid's columns against the new fields.
    cdsMain.afterOpen = [this](data::ClientDataSet&) { cdsMainAfterOpen(); };

    // The dialog orders by the title itself; the grid never sorts its rows.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The section is a logical index, which equals the column's position in columns().
        const auto& cols = DBGrid1->columns();
        if (section >= 0 && section < static_cast<int>(cols.size()))
            ui::invoke([&] { DBGrid1TitleClick(cols[section]); });
    });
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7()
{
    releaseControls();
}

QString TF_PesquisaGlobal7::Predicado(const QString& operador, const QString& valor)
{
    return arven::Predicado(operador, valor);
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // Before anything changes: the statement and rows belong to the caller
    // whose search is on screen.
    if (isModal())
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    cdsMain.close();
    // The caller's statement is wrapped as a subquery, so any condition or ordering added after it
    // applies to its result columns. A blank OrderField adds no ORDER BY.
    QStringList lines{QStringLiteral("SELECT * FROM ("), withoutClosingLineBreak(SQL), QStringLiteral(")"),
                      kWhereMarker, kOrderMarker};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedIdentifier(OrderField.trimmed());
    query.setSQL(lines);
    cdsMain.open();

    if (Style == pgStyle::pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < cdsMain.fieldCount(); ++i) {
            const QString name = cdsMain.field(i).fieldName();
            ComboBox1->addItem(name);
            if (name.toUpper() == QLatin1String("ROWID"))
                rowid = i;
        }
        // DefaultField counts from 1 over the full field list, ROWID included, because ROWID is
        // removed only after the selection is set. DefaultOperator also counts from 1.
        ComboBox1->setItemIndex(DefaultField - 1);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setItemIndex(DefaultOperator - 1);
        // wordSearch_ decides where FormShow puts the focus.
        wordSearch_ = true;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        wordSearch_ = false;
    }

    // Closes cdsMain on every exit from the rest of Open, a throw included. The result is read
    // first, because locals are destroyed after the return value is built.
    struct CloseAtEnd {
        data::ClientDataSet& ds;
        ~CloseAtEnd() { ds.close(); }
    } closeAtEnd{cdsMain};
    if (ShowModal() != ui::mrOk)
        return {};
    // ResultField counts from 1. A value out of range throws after Ok, and the message gives the
    // 0-based index.
    if (ResultField < 1 || ResultField > cdsMain.fieldCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(ResultField - 1));
    // An empty result and a null field both return an invalid QVariant, the same as Cancel.
    const QVariant result = cdsMain.isEmpty() ? QVariant() : cdsMain.field(ResultField - 1).value();
    return data::isNull(result) ? QVariant() : result;
}

void TF_PesquisaGlobal7::FormShow()
{
    if (wordSearch_) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}



void TF_PesquisaGlobal7::Localizar1Click()
{
    // Runs the search by a direct call, so an error reaches this handler's caller, and then gives
    // the grid the focus.
    B_Localiza->Click();
    DBGrid1->setFocus();
}


void TF_PesquisaGlobal7::reopen(const QStringList& lines)
{
    // Each reopen closes the dataset, replaces the statement and opens again, which runs
    // cdsMainAfterOpen.
    cdsMain.close();
    query.setSQL(lines);
    cdsMain.open();
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    {
        // The hourglass lasts only through the reopen, so the cursor is back to normal before B_OK
        // may close the dialog.
        ui::HourglassCursor hourglass;
        QStringList lines = statementLines(query.sql());
        // Only the search condition is rewritten, so an ordering set by a title click stays.
        replaceSearchCondition(lines, searchConditionLine(ComboBox1->Text(), ComboBox2->Text(),
                                                          Word_Search->text(), fields_.letterCase()));
        reopen(lines);
    }
    const int rows = cdsMain.recordCount();
    // A single match is accepted at once, as if Ok were pressed. Several matches put the cursor on
    // the first row. None leaves the grid empty.
    if (rows == 1)
        B_OK->Click();
    else if (rows > 1)
        cdsMain.first();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(ui::GridColumn* Column)
{
    ui::HourglassCursor hourglass;
    QStringList lines = statementLines(query.sql());
    // Only the ordering is replaced, so the current search condition stays. A second click on the
    // same title gives the same ordering again.
    replaceOrdering(lines, QStringLiteral("ORDER BY ") + quotedIdentifier(Column->FieldName()));
    reopen(lines);
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    // Without columns of its own the grid shows every field of the statement.
    bool same = static_cast<int>(DBGrid1->columns().size()) == cdsMain.fieldCount();
    for (int i = 0; same && i < cdsMain.fieldCount(); ++i)
        same = DBGrid1->columns()[i]->FieldName() == cdsMain.field(i).fieldName();
    if (!same) {
        DBGrid1->clearColumns();
        for (int i = 0; i < cdsMain.fieldCount(); ++i) {
            const QString field = cdsMain.field(i).fieldName();
            auto* col = DBGrid1->addColumn(QString(), field);
            col->setReadOnly(true);
            // Not sortable, so GridView's own header handler returns early and only
            // DBGrid1TitleClick reorders the rows.
            col->setSortable(false);
            col->setFilterable(false);
        }
    }
    // Runs on every open, kept columns included, so ROWID is hidden whatever its case.
    for (ui::GridColumn* col : DBGrid1->columns())
        if (col->FieldName().toUpper() == QLatin1String("ROWID"))
            col->setVisible(false);
}

}  // namespace arven
