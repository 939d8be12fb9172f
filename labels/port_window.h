#pragma once
// TF_PortaImpressao7 (unit U_PortaImpressao7): the small window in which the
// operator chooses the port for printer graphics uploads; the choice is kept
// in PORT.INI of the workstation's settings folder (labels/port_file.h).
#include "forms/single_form.h"

class QGroupBox;

namespace arven {

class TF_PortaImpressao7 : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_PortaImpressao7(QWidget* owner = nullptr);

    QWidget* ToolButton1;
    ui::SpeedButton* B_OK;
    QGroupBox* GroupBox1;
    ui::ComboBox* ComboBox1;

    void B_OKClick();

protected:
    void FormShow() override;
};

}  // namespace arven
