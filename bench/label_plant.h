/*
 * Builds the plant the label benchmarks run on and drives the detail window's label button.
 * fillLabelPlant writes one company, a supervisor, a destination, two export layouts, the
 * purchase, receipt and GTA chain, one closed and tracked lot, and 300 DIAs with their slaughter
 * rows, all on one day. LabelButtonAnswers answers the port window while it lives, tickAll marks
 * the rows, and pressLabelButton uses both, ticking untimed before each timed click.
 * pressLabelButton needs a detail window already open on this plant.
 */
#pragma once
// The plant of the label benchmarks: one closed, tracked lot of 300
// carcasses, each with its badge and final destination; layout 1 prints ZPL
// (one label per band), layout 2 three fixed-width lines.
#include "forms/message_window.h"
#include "platform/data/statement_trace.h"
#include "platform/ui/testing.h"
#include "window_session.h"

#include <chrono>
#include <string>

namespace arven::bench {

inline const QDate kLabelDay(2024, 12, 13);
constexpr int kLabelCarcasses = 300;

inline void fillLabelPlant(data::Connection& c)
{
    // Midnight of kLabelDay; the order, lot and slaughter rows all carry it, so a query filtered
    // on :DATA_ABATE for that day finds every carcass.
    const QDateTime day(kLabelDay, QTime(0, 0));
    row(c, QStringLiteral("ARVEN.CONFIG_ARVEN"), {{"ID_CONFIG_ARVEN", 1}, {"VERSAO_RASTREABILIDADE", 2}, {"TIPO_SEQUENCIA_ABATE", QStringLiteral("E")}});
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", QStringLiteral("FRIGORÍFICO")}});
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 1}, {"NOME", QStringLiteral("SUPERVISOR")},
        {"USERNAME", QStringLiteral("SUPERVISOR")}, {"VISUALIZA_RASTREABILIDADE", 1}, {"PERMITE_IMP_ETQ_MAN_BRINCO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 1}, {"SIGLA", QStringLiteral("EU")}, {"DESCRICAO", QStringLiteral("UNIÃO EUROPEIA")}});
    // Layout 1: ZPL, one label per band (the piece and band filter applies);
    // layout 2: three fixed-width lines.
    const QString where = QStringLiteral(
        " WHERE D.ID_DESTINO_ABATE = R.PROCEDENCIA_FINAL"
        " AND R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA AND R.CRACHA = :CRACHA");
    // The derived table B has two rows, A and B, so the cross join gives two label rows per
    // carcass. The WHERE keeps only the carcass whose CRACHA is bound, for example 0037 gives its
    // band A and band B labels. The <<NAME>> fields of LAYOUT_ETIQUETA are the SELECT's column
    // aliases.
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("ZPL")}, {"ATIVO", 1}, {"NOVO_LAYOUT", 1},
        {"SQL", QStringLiteral("SELECT R.SEQUENCIA_ABATE SEQUENCIA, R.NUMERO_BRINCO BRINCO, R.CRACHA, D.DESCRICAO DESTINO, B.BANDA, B.ORIGEM"
                               " FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DESTINO_ABATE D,"
                               " (SELECT 'A' BANDA, 1 ORIGEM FROM DUAL UNION ALL SELECT 'B', 1 FROM DUAL) B") + where},
        {"LAYOUT_ETIQUETA", QStringLiteral("^XA^CI28\n^FO30,30^A0N,50,50^FDSEQ <<SEQUENCIA>>  BANDA <<BANDA>>^FS\n"
                                           "^FO30,100^A0N,30,30^FDDESTINO: <<DESTINO>>^FS\n^FO30,150^A0N,26,26^FDBRINCO: <<BRINCO>>^FS\n"
                                           "^FO30,200^BCN,70,Y,N,N^FD<<CRACHA>>^FS\n^XZ")}});
    // NOVO_LAYOUT 0, so this layout's text comes from the three records and their fields below,
    // not from a label template.
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 2}, {"DESCRICAO", QStringLiteral("MATRICIAL")}, {"ATIVO", 1}, {"NOVO_LAYOUT", 0},
        {"SQL", QStringLiteral("SELECT R.SEQUENCIA_ABATE SEQUENCIA, R.NUMERO_BRINCO BRINCO, R.DATA_ABATE, D.DESCRICAO DESTINO"
                               " FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DESTINO_ABATE D") + where}});
    for (int r = 1; r <= 3; ++r)
        row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", r}, {"ID_LAYOUT_EXP", 2}, {"ORDEM", r}});
    // Fields in record order, with TAMANHO as the width: record 1 is 5 + 6 + 7 + 10 = 28
    // characters, for example "SEQ." then 37 as 00037, then " ABATE " and the date as DD/MM/YYYY.
    // FORMATO is NULL for the fields without one.
    const struct { int id, reg, ordem; const char* tipo; const char* conteudo; const char* formato; int tamanho; } fields[] = {
        {1, 1, 1, "F", "SEQ.", nullptr, 5}, {2, 1, 2, "V", "SEQUENCIA", "00000", 6}, {3, 1, 3, "F", " ABATE ", nullptr, 7},
        {4, 1, 4, "V", "DATA_ABATE", "DD/MM/YYYY", 10}, {5, 2, 1, "V", "BRINCO", nullptr, 20},
        {6, 3, 1, "F", "DESTINO ", nullptr, 8}, {7, 3, 2, "V", "DESTINO", nullptr, 30}};
    for (const auto& f : fields)
        row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", f.id}, {"ID_LAYOUT_EXP_REGISTRO", f.reg},
            {"ORDEM", f.ordem}, {"TIPO", QString::fromLatin1(f.tipo)}, {"CONTEUDO", QString::fromLatin1(f.conteudo)},
            {"FORMATO", f.formato ? QVariant(QString::fromLatin1(f.formato)) : QVariant()}, {"TAMANHO", f.tamanho}});
    // The classification label uses layout 1 and prints one copy.
    row(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1}, {"QUANTIDADE_ETIQUETAS", 1}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 1}, {"DESCRICAO", QStringLiteral("NORMAL")}});
    row(c, QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}});
    row(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"CODIGO_EMPRESA", 1}});
    row(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", kLabelCarcasses}});
    row(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G1")}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", day},
        {"SEQUENCIA", 1}, {"ID_DESTINO_ABATE", 1}, {"DATA_ENCERRAMENTO", day}, {"USUARIO_ENCERRAMENTO", QStringLiteral("S")}});
    row(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 1},
        {"ID_ITEM_RECEBIMENTO_GADO", 1}, {"RASTREADO", 1}});
    // The DIA number is 1055 followed by i padded to 11 digits, so i = 37 gives 105500000000037;
    // the same string is the ear tag, and CRACHA is i in four digits, 0037.
    for (int i = 1; i <= kLabelCarcasses; ++i) {
        const QString dia = QStringLiteral("1055%1").arg(i, 11, 10, QLatin1Char('0'));
        row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", i}, {"ID_GTA", 1}, {"NUMERO_DIA", dia}});
        row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", i}, {"ID_LOTE_ABATE", 1},
            {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", day}, {"SEQUENCIA_ABATE", i}, {"ID_DIA", i}, {"NUMERO_BRINCO", dia},
            {"ID_TIPIFICACAO", 1}, {"SEXO", QStringLiteral("M")}, {"CRACHA", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
            {"PROCEDENCIA_FINAL", 1}, {"PROCEDENCIA_FINAL_B", 1}});
    }
}

// Answers the label button's message window as the operator would: port
// LPT1 chosen, then OK. `failure` names a window that could not be answered.
class LabelButtonAnswers {
public:
    LabelButtonAnswers()
    {
        // The message window is answered by choosing LPT1 in its combo box and pressing its
        // button.
        hooks_.on<TF_Mensagem7>([](TF_Mensagem7& m) {
            m.ComboBox1->setCurrentIndex(m.ComboBox1->findText(QStringLiteral("LPT1")));
            m.SpeedButton1->Click();
        });
    }
    std::string failure;

private:
    // failure is declared before hooks_, so it already exists when the hooks are built. Any modal
    // window without a hook calls this lambda, and failure keeps the last message.
    ui::testing::ModalHooks hooks_{[this](const QString& m) { failure = m.toStdString(); }};
};

// Ticks every animal of the detail window's list, as the mark column would.
inline void tickAll(data::ClientDataSet& cds)
{
    // Each row is edited, set to 1 and posted on its own, so ticking 300 animals means 300 posts.
    // The cursor is left past the last row.
    for (cds.first(); !cds.eof(); cds.next()) {
        cds.edit();
        cds.fieldByName(QStringLiteral("ETIQUETA")).setValue(1);
        cds.post();
    }
}

// What pressing the label button cost over a benchmark's iterations.
struct LabelButtonRun {
    double seconds = 0;
    qint64 statements = 0;
    std::string failure;  // a message window that could not be answered
};

// Each iteration ticks every animal (untimed), then presses the label
// button with port LPT1 chosen and OK pressed in the message window.
inline LabelButtonRun pressLabelButton(benchmark::State& state, TF_ManutencaoBrincosDetalhe& w)
{
    // The answers stay in place for every iteration, so each click finds the message window
    // answered.
    LabelButtonAnswers answers;
    data::TraceRecorder trace(Global_Library->DBXConnection);
    LabelButtonRun run;
    for (auto _ : state) {
        state.PauseTiming();
        tickAll(*w.cds_Brincos);
        // The count is taken after the untimed ticking, so the statements of tickAll's posts are
        // left out and only the click's statements are added to run.statements.
        const int before = trace.count();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        w.b_Imprime->click();
        run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.statements += trace.count() - before;
    }
    // Only the message of the last unanswered window is reported, after all iterations.
    run.failure = answers.failure;
    return run;
}

}  // namespace arven::bench
