// TF_PortaImpressao7: the port window and its port file.
#include "labels/port_window.h"

#include "labels/port_file.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QGroupBox>
#include <QVBoxLayout>

namespace arven {

// Builds the tool bar's OK button and the port combo box. The combo starts with no selection and
// an empty edit text, so what the operator sees is the stored port from FormShow, or nothing.
TF_PortaImpressao7::TF_PortaImpressao7(QWidget* owner) : TCF_Single_Form7(owner)
{
    setCaption(QStringLiteral("Porta Impressão"));
    ToolButton1 = addToolSeparator(QStringLiteral("ToolButton1"));
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_OK->OnClick = [this] { B_OKClick(); };

    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* box = new QVBoxLayout(GroupBox1);
    ComboBox1 = new ui::ComboBox(GroupBox1, QStringLiteral("ComboBox1"));
    // Free text is allowed: a shared printer's path or a file.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                         QStringLiteral("LPT3"), QStringLiteral("LPT4"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                         QStringLiteral("COM3"), QStringLiteral("COM4")});
    // An index of -1 and an empty edit text leave nothing chosen. Pressing OK without typing or
    // picking a port then gives an empty text and the error message.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    box->addWidget(ComboBox1);
    clientLayout()->addWidget(GroupBox1);
    clientLayout()->addStretch();
    resize(300, 150);
}

void TF_PortaImpressao7::FormShow()
{
    TCF_Single_Form7::FormShow();
    // The empty text is replaced only when readPortFile yields a port; without one the combo stays
    // blank.
    if (const auto port = labels::readPortFile()) ComboBox1->setEditText(*port);
}

void TF_PortaImpressao7::B_OKClick()
{
    // currentText is the edit text of the editable combo, so a typed path counts just like a
    // listed port. NoInsert keeps typed text out of the list.
    const QString port = ComboBox1->currentText();
    if (port.isEmpty()) {
        ui::MessageDlg(QStringLiteral("A porta de impressão não foi selecionada!"), ui::DialogType::Error, ui::mbOK);
        return;
    }
    // The window closes only after the port is written; an empty text returns early and leaves the
    // window open.
    labels::writePortFile(port);
    Close();
}

}  // namespace arven
