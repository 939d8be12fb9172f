#pragma once
// TF_PesquisaGlobal7 (unit C_PesquisaGlobal7), the global search dialog: a
// service of the library for the suite's other modules, which reach its one
// instance through F_PesquisaGlobal7. A caller hands it any SELECT; the
// operator narrows the rows with a word search on one column, reorders them
// by clicking a column title, and picks one row, whose chosen column is the
// result. Every search and ordering rewrites its own line of the statement
// (search_statement.h).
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

#include <QVariant>

namespace arven {

class TF_PesquisaGlobal7 : public SearchDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal7() override;

    // Shows the rows of `SQL` modally; returns the value, in its own type, of
    // field number ResultField (1-based, among all the statement's fields)
    // of the chosen row, or null when cancelled. DefaultField and
    // DefaultOperator are 1-based positions in the column and operator
    // lists; OrderField, when not empty, names the column to order by first.
    // Opened again while it is shown (a caller inside a caller), it raises
    // an Exception and leaves the search under way as it was.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});

    // The condition that follows the column in the WHERE line (search_predicate.h).
    static QString Predicado(const QString& operador, const QString& valor);

    bool wordSearchStyle() const { return wordSearch_; }

    // Handlers.
    void B_LocalizaClick();
    void Localizar1Click();
    // Orders the rows by the column's field, ascending, keeping the search.
    void DBGrid1TitleClick(ui::GridColumn* Column);
    void cdsMainAfterOpen();

    // Components.
    ui::DBGrid* DBGrid1;

protected:
    void FormShow() override;

private:
    void reopen(const QStringList& lines);

    bool wordSearch_ = false;
};

// The library's one instance, created when it loads and released by LibExit.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

}  // namespace arven
