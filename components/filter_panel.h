#pragma once
// TavFiltro (unit avFiltro), the filter panel: holds the filter controls of a browse window's main
// list and, at its right edge, a search button (asks the window for the
// parameters, reopens the list) and a clear button (closes the list and
// empties the panel's own edits).
#include "platform/ui/controls.h"
#include "platform/ui/speed_button.h"

#include <functional>

namespace arven::data {
class ClientDataSet;
}

namespace arven {

class TavFiltro;

// The panel's options (old class Tpalvorin, published as PalvorinOptions).
class FilterPanelOptions {
public:
    explicit FilterPanelOptions(TavFiltro* owner = nullptr) : FAOwner(owner) {}
    FilterPanelOptions(const FilterPanelOptions&) = delete;
    FilterPanelOptions& operator=(const FilterPanelOptions&) = delete;

    // Copies the option values (not the owner).
    void Assign(const FilterPanelOptions& source);
    TavFiltro* GetOwner() const { return FAOwner; }

    const QString& HintButton() const { return hintButton_; }
    void setHintButton(const QString& hint);
    data::ClientDataSet* MainTable() const { return mainTable_; }
    void setMainTable(data::ClientDataSet* table) { mainTable_ = table; }
    // Kept with the options; nothing depends on it.
    bool SearchChace() const { return searchChace_; }
    void setSearchChace(bool on) { searchChace_ = on; }
    const QString& MsgNotFound() const { return msgNotFound_; }
    void setMsgNotFound(const QString& msg) { msgNotFound_ = msg; }
    bool ShowMessage() const { return showMessage_; }
    void setShowMessage(bool on) { showMessage_ = on; }

private:
    TavFiltro* FAOwner;
    QString hintButton_;
    data::ClientDataSet* mainTable_ = nullptr;
    bool searchChace_ = false;
    QString msgNotFound_ = QStringLiteral("<...>");
    bool showMessage_ = false;
};

class TavFiltro : public ui::Panel {
    Q_OBJECT

public:
    // `designing`: the panel as the window designer shows it, without buttons.
    TavFiltro(QWidget* parent, const QString& name = {}, bool designing = false);

    FilterPanelOptions& PalvorinOptions() { return FPalvorin; }
    void setPalvorinOptions(const FilterPanelOptions& options);

    // Before the main list is reopened: the window copies its filter values
    // into the query's parameters.
    std::function<void(QObject* sender)> OnParam;

    // The search (the search button's click).
    virtual void Param(QObject* sender);
    // The clear (the clear button's click).
    void Clear(QObject* sender);

    ui::SpeedButton* searchButton() const { return Button; }
    ui::SpeedButton* clearButton() const { return BtnClear; }
    bool designing() const { return designing_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

    ui::Panel* Panel = nullptr;
    ui::SpeedButton* Button = nullptr;
    ui::SpeedButton* BtnClear = nullptr;

private:
    friend class FilterPanelOptions;
    void hintChanged();
    void layoutStrip();

    FilterPanelOptions FPalvorin;
    bool designing_;
};

}  // namespace arven
