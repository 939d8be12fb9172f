#pragma once
// TF_Mensagem7 (unit U_Mensagem7), "Mensagem": a small modal window with a
// message in a large panel and an alert sound. For the classification
// labels it also asks for the printer port and, in maintenance mode, which
// carcass pieces and bands to print: on OK it hands the port over and
// writes the choices to keys 1 (pieces) and 2 (bands) of the session's
// ARVEN.CLAUSULA_IN, where the label statement reads them. "Visualizar"
// (shown when the asking window gives a preview) checks and writes the same
// choices for the preview only, hands it the port and stays open. The close
// box, Esc and "&Cancelar" confirm nothing: the port and the lists stay as
// they were before the window opened, a preview's choices included.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"

#include <functional>

class QSoundEffect;

namespace arven {

class TNumEdit;

class TF_Mensagem7 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Mensagem7(QWidget* owner = nullptr);

    ui::Panel* pnlFundo;
    ui::Label* Panel1;  // its caption is the message
    ui::Label* lblMensagem;
    ui::Label* lblMensagem2;
    QSoundEffect* PlayerErro;
    ui::ComboBox* ComboBox1;
    TNumEdit* edtSeq;
    ui::Panel* pnlParametros;
    ui::Label* lblPeca;
    ui::CheckBox* chkTraserio;
    ui::CheckBox* chkPontaAgulha;
    ui::CheckBox* chkDianteiro;
    ui::Label* Label2;
    ui::CheckBox* chkBandaA;
    ui::CheckBox* chkBandaB;
    ui::Panel* pnlBottom;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* btnVisualizar;
    ui::SpeedButton* btnCancelar;

    // Maintenance mode: the piece and band choices; set before showing.
    bool p_manutencao = false;
    // Set when the operator confirmed with OK; the asking window acts only then.
    bool vConfirmado = false;
    bool p_AposPesagem = false;

    // Where the chosen port goes on confirmation (the lot detail window's
    // `porta`); set by the window that asks for it.
    std::function<void(const QString&)> OnPorta;
    // The preview of the labels on the chosen port, with the window's piece
    // and band choices already written; set by the window that asks for the
    // port. Unset, btnVisualizar stays hidden.
    std::function<void(const QString& porta)> OnVisualizar;

    void SpeedButton1Click();
    void btnVisualizarClick();
    void btnCancelarClick();

    // The alert sound: the file of the "sound.error" setting when it exists
    // and plays, else the system beep. Never an error.
    void TocaSomErro();

protected:
    void FormShow() override;
    // Esc is "&Cancelar", shown or not.
    bool FormKeyPress(QKeyEvent* event) override;

private:
    // False when a piece or a band is missing (the operator was told).
    bool ValidaPecasBandas();
    // Asked for a port in maintenance mode: the classification labels' use,
    // the only one whose choices are handed over and written.
    bool asksForPrinting() const;
    // Keys 1 (pieces) and 2 (bands) of ARVEN.CLAUSULA_IN from the boxes.
    void writeChoices();
    // Runs `preview` with the boxes' choices in keys 1 and 2, then puts back
    // the rows those keys held before, also when the preview fails.
    void withChoicesForPreview(const std::function<void()>& preview);
};

}  // namespace arven
