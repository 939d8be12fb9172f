#pragma once
// TF_ImpressaoGRF7_Enviar (unit U_ImpressaoGRF7_Enviar), "Selecionar
// Arquivos": the files of the ticked packages, sent one by one to the port
// with a log in the memo, a status per file and a server log row for each
// file that reached the printer.
#include "forms/single_form.h"
#include "platform/data/query.h"
#include "platform/ui/grid_view.h"

#include <QPlainTextEdit>
#include <memory>

namespace arven {

class TF_ImpressaoGRF7;

class TF_ImpressaoGRF7_Enviar : public TCF_Single_Form7 {
    Q_OBJECT

public:
    // Shows the file list of `packages`, which must outlive this window.
    explicit TF_ImpressaoGRF7_Enviar(TF_ImpressaoGRF7* packages);
    ~TF_ImpressaoGRF7_Enviar() override;

    ui::SpeedButton* btnConfirmar;
    ui::Panel* grdGRFItem;
    ui::GridView* grdGRFItemDBTV;
    QPlainTextEdit* Memo1;
    data::Query* Q_ArqGRF;
    QString sPorta;  // the port the files go to

    void btnConfirmarClick();

private:
    // Sends the current file row; false (row marked, memo told) when it failed.
    bool sendCurrent(const QString& estacao);
    void markFailed(const QString& line);

    TF_ImpressaoGRF7* packages_;
    std::unique_ptr<data::Query> arqGrf_;
};

}  // namespace arven
