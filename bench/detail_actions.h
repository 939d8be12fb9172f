#pragma once
// The detail window's actions the station benchmarks time (a post of a
// changed animal, a pen anomaly stored for the ticked animals), and what
// they need around them: questions answered yes, the label printer as a file.
#include "platform/os/settings.h"
#include "window_session.h"

#include <QTemporaryDir>

namespace arven::bench {

// Yes to every question while it lives (the session answers OK again after).
struct AnsweringYes {
    AnswerYes yes;
    ui::DialogService* before = ui::setDialogService(&yes);
    AnsweringYes() = default;
    AnsweringYes(const AnsweringYes&) = delete;
    AnsweringYes& operator=(const AnsweringYes&) = delete;
    ~AnsweringYes() { ui::setDialogService(before); }
};

// The label printer LPT1 as a file, in a settings file of its own while it lives.
struct FilePrinter {
    QTemporaryDir dir;
    QString port = dir.filePath(QStringLiteral("zebra.prn"));
    QString settings = dir.filePath(QStringLiteral("arven.conf"));
    QByteArray previousSettings = qgetenv("ARVEN_SETTINGS");
    FilePrinter()
    {
        qputenv("ARVEN_SETTINGS", settings.toLocal8Bit());
        os::writeSetting(QStringLiteral("port.LPT1"), port, settings);
    }
    FilePrinter(const FilePrinter&) = delete;
    FilePrinter& operator=(const FilePrinter&) = delete;
    ~FilePrinter()
    {
        if (previousSettings.isEmpty()) qunsetenv("ARVEN_SETTINGS");
        else qputenv("ARVEN_SETTINGS", previousSettings);
    }
};

// Posts breed `raca` for the animal the detail window stands on.
inline void postBreed(TF_ManutencaoBrincosDetalhe& w, int raca)
{
    data::ClientDataSet& cds = *w.cds_Brincos;
    cds.edit();
    cds.fieldByName(QStringLiteral("ID_RACA")).setValue(raca);
    cds.post();
}

// Posts destination typification `tipificacao` (band A) for the animal the
// detail window stands on: the old destination's anomaly rows marked and
// removed, the weighing's typification, the row, the classification.
inline void postDestination(TF_ManutencaoBrincosDetalhe& w, int tipificacao)
{
    data::ClientDataSet& cds = *w.cds_Brincos;
    cds.edit();
    cds.fieldByName(QStringLiteral("ID_TIPIFICACAO")).setValue(tipificacao);
    cds.post();
}

// The pen anomaly "CUR01" added on the anomaly tab and posted: with animals
// ticked, the window stores it for each of them.
inline void storePenAnomaly(TF_ManutencaoBrincosDetalhe& w)
{
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("CUR01"));
    w.cds_HistoricoAnomalia->post();
}

}  // namespace arven::bench
