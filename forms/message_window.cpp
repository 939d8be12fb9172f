/*
 * Runs the module's message window, which can also ask for printing choices. The constructor lays
 * out a fixed-size window: a large centred text panel, a hidden port combo and sequence edit, a
 * row of piece and band check boxes (all ticked) and up to three buttons. FormShow plays the error
 * sound, shows the choices row when p_manutencao is set and centres the visible buttons.
 * Confirming checks the choices and sets the modal result. When printing is asked, it also hands
 * over the port and writes the choices into the session's ARVEN.CLAUSULA_IN lists 1 and 2.
 * Previewing writes them only for the preview's duration.
 */
#include "forms/message_window.h"

#include "components/numeric_edit.h"
#include "platform/data/action_transaction.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/os/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

namespace arven {

namespace {

// The ports offered by ComboBox1; FormShow selects index 0, PRN, each time.
const QStringList kPortas{QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("LPT1"),
                          QStringLiteral("LPT2"), QStringLiteral("LPT3"),  QStringLiteral("COM1"),
                          QStringLiteral("COM2"), QStringLiteral("COM3")};

// The rows of keys 1 and 2 of ARVEN.CLAUSULA_IN, every column as read, so
// they can be put back exactly.
struct ClauseRow {
    QVariant chave, numero, date, caracter;
    // The field types are kept so the restore binds each parameter with the type it was read as,
    // not one inferred from the QVariant alone.
    data::FieldType numeroType, dateType, caracterType;
};

std::vector<ClauseRow> readPieceAndBandLists()
{
    data::Query q(mainConnection());
    // Rows are read in ROWID order and the restore inserts them in that same order.
    q.setSQL(QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER FROM ARVEN.CLAUSULA_IN WHERE CHAVE IN (1, 2) ORDER BY ROWID"));
    q.open();
    std::vector<ClauseRow> out;
    for (; !q.eof(); q.next()) {
        const data::Field& numero = q.fieldByName(QStringLiteral("NUMERO"));
        const data::Field& date = q.fieldByName(QStringLiteral("DATA"));
        const data::Field& caracter = q.fieldByName(QStringLiteral("CARACTER"));
        out.push_back({q.fieldByName(QStringLiteral("CHAVE")).value(), numero.value(), date.value(), caracter.value(),
                       numero.dataType(), date.dataType(), caracter.dataType()});
    }
    return out;
}

void restorePieceAndBandLists(const std::vector<ClauseRow>& saved)
{
    // Both keys are emptied first, so the saved rows replace what is there rather than adding to
    // it.
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) "
                            "VALUES (:CHAVE, :NUMERO, :DATA, :CARACTER)"));
    const auto bind = [&q](const char* name, const QVariant& value, data::FieldType type) {
        data::Param& p = q.paramByName(QString::fromLatin1(name));
        p.setDataType(type);
        p.setValue(value);
    };
    for (const ClauseRow& r : saved) {
        // CHAVE is bound as an integer; the other three columns take the type recorded when they
        // were read.
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(data::valueToInteger(r.chave));
        bind("NUMERO", r.numero, r.numeroType);
        bind("DATA", r.date, r.dateType);
        bind("CARACTER", r.caracter, r.caracterType);
        q.execSQL();
    }
}

// Every check box starts ticked, so by default each piece and each band is chosen.
ui::CheckBox* ticked(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new ui::CheckBox(parent, QString::fromLatin1(name), caption);
    box->setChecked(true);
    return box;
}

}  // namespace

TF_Mensagem7::TF_Mensagem7(QWidget* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Mensagem7"));
    setCaption(QStringLiteral("Mensagem"));
    setFixedSize(766, 198);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlFundo = new ui::Panel(this, QStringLiteral("pnlFundo"));
    pnlFundo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->addWidget(pnlFundo);
    auto* fundo = new QVBoxLayout(pnlFundo);
    fundo->setContentsMargins(4, 4, 4, 4);

    Panel1 = new ui::Label(pnlFundo, QStringLiteral("Panel1"), QStringLiteral("Text"));
    Panel1->setFixedHeight(110);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    Panel1->setAutoFillBackground(true);
    Panel1->setBackgroundRole(QPalette::Button);
    QFont big = Panel1->font();
    big.setPointSize(14);
    big.setBold(true);
    Panel1->setFont(big);
    fundo->addWidget(Panel1);
    // lblMensagem, lblMensagem2, ComboBox1 and edtSeq are children of Panel1 and start hidden;
    // whether ComboBox1 has been made visible decides, through asksForPrinting, whether the window
    // asks for printing.
    lblMensagem = new ui::Label(Panel1, QStringLiteral("lblMensagem"));
    lblMensagem->setVisible(false);
    lblMensagem2 = new ui::Label(Panel1, QStringLiteral("lblMensagem2"));
    lblMensagem2->setVisible(false);
    ComboBox1 = new ui::ComboBox(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->addItems(kPortas);
    ComboBox1->setVisible(false);
    edtSeq = new TNumEdit(Panel1, QStringLiteral("edtSeq"));
    edtSeq->setDecimals(0);
    edtSeq->setShowSeparator(true);
    edtSeq->setVisible(false);
    PlayerErro = new QSoundEffect(this);
    PlayerErro->setObjectName(QStringLiteral("PlayerErro"));

    pnlParametros = new ui::Panel(pnlFundo, QStringLiteral("pnlParametros"));
    pnlParametros->setFixedHeight(40);
    auto* params = new QHBoxLayout(pnlParametros);
    lblPeca = new ui::Label(pnlParametros, QStringLiteral("lblPeca"), QStringLiteral("Peça:"));
    chkTraserio = ticked(pnlParametros, "chkTraserio", QStringLiteral("Traseiro"));
    chkPontaAgulha = ticked(pnlParametros, "chkPontaAgulha", QStringLiteral("Ponta De Agulha"));
    chkDianteiro = ticked(pnlParametros, "chkDianteiro", QStringLiteral("Dianteiro"));
    Label2 = new ui::Label(pnlParametros, QStringLiteral("Label2"), QStringLiteral("Banda:"));
    chkBandaA = ticked(pnlParametros, "chkBandaA", QStringLiteral("A"));
    chkBandaB = ticked(pnlParametros, "chkBandaB", QStringLiteral("B"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblPeca, chkTraserio, chkPontaAgulha, chkDianteiro})
        params->addWidget(w);
    params->addSpacing(40);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, chkBandaA, chkBandaB}) params->addWidget(w);
    params->addStretch(1);
    fundo->addWidget(pnlParametros);

    pnlBottom = new ui::Panel(pnlFundo, QStringLiteral("pnlBottom"));
    SpeedButton1 = new ui::SpeedButton(pnlBottom, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setFixedSize(138, 28);
    btnVisualizar = new ui::SpeedButton(pnlBottom, QStringLiteral("btnVisualizar"), QStringLiteral("&Visualizar"));
    btnVisualizar->setFixedSize(138, 28);
    btnVisualizar->setVisible(false);
    btnCancelar = new ui::SpeedButton(pnlBottom, QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"));
    btnCancelar->setFixedSize(138, 28);
    btnCancelar->setVisible(false);
    fundo->addWidget(pnlBottom, 1);
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    btnVisualizar->OnClick = [this] { btnVisualizarClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
}

void TF_Mensagem7::TocaSomErro()
{
    const std::optional<QString> file = os::readSetting(QStringLiteral("sound.error"));
    // A configured sound is played only if the setting names an existing file; with no setting, an
    // empty one or a missing file, the system beep sounds instead.
    if (file && !file->isEmpty() && QFileInfo(*file).isFile()) {
        PlayerErro->setSource(QUrl::fromLocalFile(*file));
        PlayerErro->play();
        return;
    }
    ui::Beep();
}

void TF_Mensagem7::FormShow()
{
    TocaSomErro();
    ComboBox1->setCurrentIndex(0);
    // Each show places the combo inside Panel1 at the same spot.
    ComboBox1->move(535, 40);
    pnlParametros->setVisible(p_manutencao);
    // Visualizar appears only when printing is asked and an OnVisualizar handler is set.
    btnVisualizar->setVisible(asksForPrinting() && OnVisualizar);
    // The shown buttons side by side, 24 apart, about the middle.
    const bool visualizar = btnVisualizar->isVisibleTo(this);
    const bool cancelar = btnCancelar->isVisibleTo(this);
    // Worked example: with both extra buttons, left 153 puts OK at 153, Visualizar at 315 and
    // Cancelar at 477. With only Cancelar, left 234 puts it at 396 (234 + 162). With neither, OK
    // sits alone at 296.
    const int left = visualizar && cancelar ? 153 : visualizar || cancelar ? 234 : 296;
    SpeedButton1->move(left, 4);
    btnVisualizar->move(left + 138 + 24, 4);
    btnCancelar->move(left + (visualizar ? 2 : 1) * (138 + 24), 4);
}

// Printing is asked only when p_manutencao is set and ComboBox1 would be visible.
bool TF_Mensagem7::asksForPrinting() const { return p_manutencao && ComboBox1->isVisibleTo(this); }

// Pieces are checked before bands, so with both empty only the piece message is shown; either
// message returns false.
bool TF_Mensagem7::ValidaPecasBandas()
{
    if (!chkTraserio->isChecked() && !chkPontaAgulha->isChecked() && !chkDianteiro->isChecked()) {
        ui::MessageBox(QStringLiteral("É necessário informar uma das peças para realizar a impressão!"),
                       ui::kCaptionInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        return false;
    }
    if (!chkBandaA->isChecked() && !chkBandaB->isChecked()) {
        ui::MessageBox(QStringLiteral("É necessário informar uma das bandas para realizar a impressão!"),
                       ui::kCaptionInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void TF_Mensagem7::SpeedButton1Click()
{
    // With p_manutencao set, an empty piece or band choice keeps the window open and nothing is
    // confirmed.
    if (p_manutencao && !ValidaPecasBandas()) return;
    vConfirmado = true;
    setModalResult(ui::mrOk);
    // Without printing asked, confirming only sets the flag and the result. With it, OnPorta, if
    // set, gets the chosen port and then the choices are stored in the session lists.
    if (!asksForPrinting()) return;
    if (OnPorta) OnPorta(ComboBox1->currentText());
    writeChoices();
}

void TF_Mensagem7::btnVisualizarClick()
{
    // The port is not handed over and nothing is confirmed: the operator may
    // still change the choices, print or cancel.
    if (!asksForPrinting() || !OnVisualizar) return;
    if (!ValidaPecasBandas()) return;
    // The port name is read once and handed to the preview handler through the lambda.
    const QString chosen = ComboBox1->currentText();
    withChoicesForPreview([&] { OnVisualizar(chosen); });
}

void TF_Mensagem7::withChoicesForPreview(const std::function<void()>& preview)
{
    // The label statement reads the choices from the session's lists, so the
    // preview needs them there; a look is no confirmation, so the lists the
    // last confirmed printing left are put back afterwards. Writing them,
    // the preview and putting them back are one unit: a failure anywhere
    // leaves the lists as they were.
    data::ActionTransaction action(*mainConnection());
    const std::vector<ClauseRow> saved = readPieceAndBandLists();
    try {
        writeChoices();
        preview();
    } catch (...) {
        // Joined to a caller's transaction, the lists are put back by hand.
        if (!action.owner()) restorePieceAndBandLists(saved);
        throw;
    }
    // On success the lists are put back before the commit, so the commit keeps the earlier lists
    // and not the preview's choices.
    restorePieceAndBandLists(saved);
    action.commit();
}

void TF_Mensagem7::writeChoices()
{
    // Both lists whole or not at all.
    data::ActionTransaction action(*mainConnection());
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    // Pieces go into list 1 as numbers by box: Traseiro 1, Ponta De Agulha 2, Dianteiro 3; for
    // example, Traseiro and Dianteiro ticked give rows 1 and 3.
    const std::pair<ui::CheckBox*, unsigned char> pieces[] = {{chkTraserio, 1}, {chkPontaAgulha, 2}, {chkDianteiro, 3}};
    for (const auto& [box, piece] : pieces)
        if (box->isChecked()) InsereClausulaIn(1, QVariant::fromValue(piece));
    // Each ticked band goes into list 2 twice, as a letter and as a digit: A with 1, B with 2;
    // both ticked give A, 1, B, 2.
    if (chkBandaA->isChecked()) {
        InsereClausulaIn(2, QStringLiteral("A"));
        InsereClausulaIn(2, QStringLiteral("1"));
    }
    if (chkBandaB->isChecked()) {
        InsereClausulaIn(2, QStringLiteral("B"));
        InsereClausulaIn(2, QStringLiteral("2"));
    }
    action.commit();
}

void TF_Mensagem7::btnCancelarClick()
{
    // Cancelling clears vConfirmado and closes; the port and the session lists are left untouched.
    vConfirmado = false;
    Close();
}

bool TF_Mensagem7::FormKeyPress(QKeyEvent* event)
{
    // Escape acts as Cancelar and is consumed; every other key goes to ui::Form's own handling.
    if (event->key() != Qt::Key_Escape) return ui::Form::FormKeyPress(event);
    btnCancelarClick();
    return true;
}

}  // namespace arven
