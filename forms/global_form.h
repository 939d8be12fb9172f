#pragma once
// TCF_Global_Form7 (unit C_Global_Form7): the root of the module's windows. A white toolbar strip
// at the top with flat, bold, navy speed buttons (glyph above caption), key
// preview with the Enter key moving on like Tab, and the routines that mark
// a list's key field and its never-written columns.
#include "platform/data/field.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"

#include <QStringList>

class QHBoxLayout;
class QVBoxLayout;

namespace arven::data {
class Query;
}

namespace arven {

class TCF_Global_Form7 : public ui::Form {
    Q_OBJECT

public:
    explicit TCF_Global_Form7(QWidget* owner = nullptr);

    ui::Panel* Panel_ToolBar;
    ui::Bevel* Bevel_Panel;
    ui::Panel* Panel_TopToolBar;
    ui::Panel* ToolBar1;
    QWidget* Template_Separator1;
    ui::Panel* Panel_Separator_1;

    // Each named field (any case) gets exactly `Flags` and is not required.
    static void SetFlagField(data::Query& DataSet, const QStringList& Field, data::ProviderFlags Flags);
    // The named fields (exact case) become the key; the others leave the
    // row condition.
    static void SetFlagKey(data::Query& DataSet, const QStringList& Keys);

    // A toolbar button added at the right end of ToolBar1, in the suite's look.
    ui::SpeedButton* addToolButton(const QString& name, const QString& caption, const QString& hint,
                                   const QString& glyph = {});
    // A divider between groups of toolbar buttons.
    QWidget* addToolSeparator(const QString& name);

    // Where descendants put their content, below the toolbar.
    QVBoxLayout* clientLayout() const { return client_; }

protected:
    // Enter: in a plain database grid the next column (from the last back to
    // the first, the key going on to the grid); anywhere else the next
    // control, as Tab, and the key is swallowed.
    bool FormKeyPress(QKeyEvent* event) override;

private:
    QHBoxLayout* toolLayout_;
    QVBoxLayout* client_;
};

}  // namespace arven
