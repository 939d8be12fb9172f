#pragma once
// TavPesquisa (unit avPesquisa), the lookup button: lets the operator pick a code from the rows of a
// lookup statement in the lookup search dialog, writes the code into a
// return edit and the row's description into a label. It also hooks the
// return edit: leaving it with a typed code looks the description up, and
// F3 opens the dialog.
#include "platform/data/params.h"
#include "platform/ui/controls.h"
#include "platform/ui/speed_button.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace arven::data {
class Connection;
class ClientDataSet;
class Query;
}  // namespace arven::data

namespace arven {

class TavPesquisa;

// The operator the dialog starts with; the dialog's list has the same order.
enum class TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

// The lookup button's options (old class TPalvorin, published as PalvorinOptions).
// The filter panel's options (FilterPanelOptions) hold different settings and
// stay their own class.
class LookupButtonOptions : public QObject {
    Q_OBJECT

public:
    explicit LookupButtonOptions(TavPesquisa* owner = nullptr);
    ~LookupButtonOptions() override;

    TavPesquisa* GetOwner() const { return FAOwner; }
    // Copies SQL (parameters rebuilt), Connection, Default, PacketRecords,
    // Description and Operator; nothing else.
    void Assign(const LookupButtonOptions& source);

    bool Active() const { return FActive; }
    // Setting it true runs the statement once as a test.
    void setActive(bool active);
    int PacketRecords() const { return FPacketRecords; }
    void setPacketRecords(int n) { FPacketRecords = n; }
    data::Connection* Connection() const { return FConexao; }
    void setConnection(data::Connection* c) { FConexao = c; }
    const QString& MsgNotFound() const { return FMsgNotFound; }
    void setMsgNotFound(const QString& msg) { FMsgNotFound = msg; }
    ui::Edit* Return() const { return FRetorno; }
    void setReturn(ui::Edit* edit);
    const QStringList& SQL() const { return FSql; }
    // The lines joined, each ending with a line break.
    QString SQLText() const;
    void setSQL(const QStringList& lines);
    int Result() const { return FResult; }
    void setResult(int position) { FResult = position; }
    int Default() const { return FDefault; }
    void setDefault(int position) { FDefault = position; }
    TOperador Operator() const { return FOperador; }
    void setOperator(TOperador op) { FOperador = op; }
    QLabel* Description() const { return FDescricao; }
    void setDescription(QLabel* label) { FDescricao = label; }
    int ResultDesc() const { return FResultDesc; }
    void setResultDesc(int position) { FResultDesc = position; }
    int Width() const { return FFrmWidth; }
    void setWidth(int w) { FFrmWidth = w; }
    data::Params& Params() { return FParametro; }
    const data::Params& Params() const { return FParametro; }

    // Fills the description label: from the dialog's rows right after a
    // pick, from the database for a typed code.
    void BuscaDescricao();
    // The statement with the parameter values written into it.
    QString SubstituiParametros(const QString& text) const;
    // Rebuilds Params from the :NAME markers of a statement.
    void ExtraiParametros(const QString& text);

    // Handlers hooked into the return edit.
    void RetornoExit();
    // True when the key was F3 (the dialog ran).
    bool RetornoKeyDown(QKeyEvent* event);

    // The code last chosen in the dialog.
    QVariant Codigo;
    // True: the next description fill asks the database; false: it reads the dialog's rows.
    bool PesquisaBanco = true;
    // The dialog's result dataset after a pick (not owned).
    data::ClientDataSet* FClientDataSet = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDescriptionText(const QString& text);
    void fillFromRows();
    void fillFromDatabase();

    TavPesquisa* FAOwner;
    bool FActive = false;
    int FPacketRecords = -1;
    data::Connection* FConexao = nullptr;
    QString FMsgNotFound = QStringLiteral("...Não Encontrado");
    QPointer<ui::Edit> FRetorno;
    // The same edit as a plain object: the event filter compares against it,
    // since events also arrive while the edit is half destroyed.
    QPointer<QObject> FRetornoWatched;
    QStringList FSql;
    int FResult = 0;
    int FDefault = 1;
    TOperador FOperador = TOperador::Contendo;
    QPointer<QLabel> FDescricao;
    int FResultDesc = 0;
    int FFrmWidth = 468;
    data::Params FParametro;
    // The return edit's own exit handler, run after ours.
    std::function<void()> FOnExit;
    // Why the return edit last lost the focus: leaving for another window
    // (the dialog itself, a message) is no exit.
    Qt::FocusReason lastFocusOut_ = Qt::OtherFocusReason;
};

class TavPesquisa : public ui::SpeedButton {
    Q_OBJECT

public:
    explicit TavPesquisa(QWidget* parent, const QString& name = {});
    ~TavPesquisa() override;

    LookupButtonOptions& PalvorinOptions() { return *FPalvorin; }
    void setPalvorinOptions(const LookupButtonOptions& options) { FPalvorin->Assign(options); }

    // The host sets the statement's parameters here.
    std::function<void(QObject* sender)> OnParam;

    // The lookup; the button's own OnClick runs after it, picked or not.
    void Click();
    void Param();
    void ValidaParam();

private:
    LookupButtonOptions* FPalvorin;
};

}  // namespace arven
