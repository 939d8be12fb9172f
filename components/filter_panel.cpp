/*
 * Sets up the filter panel with a fixed 50-pixel height. Outside design mode it adds a raised
 * strip at the right edge holding the search and clear buttons, whose glyphs are copied from a
 * holder window. The options object keeps the hint, the table and the not-found message, and a
 * changed hint calls back into the panel to retitle both buttons. Param fires OnParam and reopens
 * the table. Clear closes the table and resets the panel's plain edits and combos.
 */
#include "components/filter_panel.h"

#include "components/filter_panel_glyphs.h"
#include "components/numeric_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/errors.h"

#include <QApplication>
#include <memory>
#include <typeinfo>

namespace arven {

void FilterPanelOptions::Assign(const FilterPanelOptions& source)
{
    // The hint goes through its setter so a change reaches the owner's buttons; the owner itself
    // is not copied.
    setHintButton(source.hintButton_);
    mainTable_ = source.mainTable_;
    searchChace_ = source.searchChace_;
    msgNotFound_ = source.msgNotFound_;
    showMessage_ = source.showMessage_;
}

void FilterPanelOptions::setHintButton(const QString& hint)
{
    if (hint == hintButton_)
        return;
    hintButton_ = hint;
    if (FAOwner)
        FAOwner->hintChanged();
}

TavFiltro::TavFiltro(QWidget* parent, const QString& name, bool designing)
    : ui::Panel(parent, name), FPalvorin(this), designing_(designing)
{
    setFixedHeight(50);
    // In design mode Panel and Button stay null, so layoutStrip and hintChanged do nothing.
    if (designing_)
        return;
    // The strip at the right edge with the two buttons, clear above search.
    Panel = new ui::Panel(this);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Raised);
    Panel->setLineWidth(1);
    Button = new ui::SpeedButton(Panel);
    Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Button->OnClick = [this] { Param(this); };
    BtnClear = new ui::SpeedButton(Panel);
    BtnClear->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BtnClear->OnClick = [this] { Clear(this); };
    {
        // The glyphs come from the holder window, released straight after.
        auto holder = std::make_unique<TFrmAvImagem>();
        Button->setGlyph(holder->spdImagem->icon());
        BtnClear->setGlyph(holder->spdClear->icon());
    }
    layoutStrip();
}

void TavFiltro::setPalvorinOptions(const FilterPanelOptions& options)
{
    FPalvorin.Assign(options);
}

void TavFiltro::hintChanged()
{
    if (designing_ || !Button)
        return;
    Button->setHint(FPalvorin.HintButton());
    BtnClear->setHint(QStringLiteral("Limpar Filtro"));
}

void TavFiltro::resizeEvent(QResizeEvent* event)
{
    ui::Panel::resizeEvent(event);
    layoutStrip();
}

void TavFiltro::layoutStrip()
{
    if (!Panel)
        return;
    constexpr int kStripWidth = 29;
    Panel->setGeometry(width() - kStripWidth, 0, kStripWidth, height());
    const int inner = kStripWidth - 2;
    // Each button is at most 23 pixels high, and less on a shorter panel. At height 50, h is 23,
    // so the search button's top sits at 26 and the clear button's at 3.
    const int h = std::min(23, (height() - 2) / 2);
    Button->setGeometry(1, height() - 1 - h, inner, h);
    BtnClear->setGeometry(1, height() - 1 - 2 * h, inner, h);
}

void TavFiltro::Param(QObject*)
{
    data::ClientDataSet* table = FPalvorin.MainTable();
    if (!table)
        throw Exception(QStringLiteral("Propriedade MainTable não Informada"));
    if (OnParam)
        OnParam(this);
    // Closing and then opening reruns the query with the parameters OnParam has just set.
    table->close();
    table->open();
    // An empty result throws MsgNotFound only when ShowMessage is on.
    if (table->isEmpty() && FPalvorin.ShowMessage())
        throw Exception(FPalvorin.MsgNotFound());
}

void TavFiltro::Clear(QObject*)
{
    if (data::ClientDataSet* table = FPalvorin.MainTable())
        table->close();
    // Only the window the operator is working in is cleared.
    QWidget* active = QApplication::activeWindow();
    // When the panel's window is not the active one, only the table is closed.
    if (!active || active != window())
        return;
    for (QObject* child : children()) {
        // By exact class: derived edits (validating, data-bound) keep their values.
        const std::type_info& type = typeid(*child);
        // Only the panel's direct children are visited, and combos go back to their first entry
        // rather than to none.
        if (type == typeid(ui::Edit) || type == typeid(QLineEdit) || type == typeid(TNumEdit))
            static_cast<QLineEdit*>(child)->clear();
        else if (type == typeid(ui::DateEdit))
            static_cast<ui::DateEdit*>(child)->Clear();
        else if (type == typeid(ui::ComboBox) || type == typeid(QComboBox))
            static_cast<QComboBox*>(child)->setCurrentIndex(0);
    }
}

}  // namespace arven
