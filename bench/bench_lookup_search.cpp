// Local-mode lookup over 5,000 reasons: the operator types a 6-letter word
// one key at a time and the rows narrow after each key. Reported per key.
#include "platform/data/connection.h"
#include "platform/server/schema.h"
#include "platform/sqlite/sqlite_driver.h"
#include "platform/ui/application.h"
#include "platform/ui/testing.h"
#include "search/lookup_search_dialog.h"

#include <benchmark/benchmark.h>

namespace {

using namespace arven;

std::unique_ptr<data::Connection> reasons(int count)
{
    auto conn = std::make_unique<data::Connection>(sql::sqliteDriverFactory());
    // A ":memory:" database lives only as long as this connection, so the returned unique_ptr is
    // what keeps the 5,000 rows alive for the benchmark.
    conn->params().set(QStringLiteral("Database"), QStringLiteral(":memory:"));
    conn->open();
    server::createSchema(*conn);
    const QStringList words{"ABCESSO", "CONTUSAO", "FRATURA", "HEMATOMA", "LESAO", "CISTICERCO", "ARTRITE",
                            "MIIASE",  "EDEMA",    "FIBROSE"};
    data::Params p;
    p.add(QStringLiteral("S"), data::FieldType::String);
    p.add(QStringLiteral("D"), data::FieldType::String);
    // All inserts go into one transaction with one commit at the end, so the setup is not slowed
    // by a commit per row.
    conn->startTransaction();
    for (int i = 0; i < count; ++i) {
        // Parameters are addressed by position in the order they were added: p[0] is :S and p[1]
        // is :D. For example, i = 42 gives "M00042".
        p[0].setValue(QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')));
        // The ten words cycle, so i = 12 gives "FRATURA GRAU 5 LOTE 12", and every tenth row (i %
        // 10 == 2) starts with FRATURA.
        p[1].setValue(words[i % words.size()] + QStringLiteral(" GRAU %1 LOTE %2").arg(i % 7).arg(i));
        conn->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO) "
                                     "VALUES (:S, :D, 1)"),
                      p);
    }
    conn->commit();
    return conn;
}

void BM_LocalLookupTypingPerKey(benchmark::State& state)
{
    ui::ensureApplication();
    auto conn = reasons(5000);
    const QString word = QStringLiteral("fratur");
    const QString sql = QStringLiteral("SELECT SIGLA \"Sigla\", DESCRICAO \"Descrição\"\n"
                                       "FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO\n");
    int shown = 0;
    // Any unexpected modal message aborts the run through qFatal. The hook below runs once the
    // dialog shows itself modally, so the whole timed loop runs inside dialog.Open. Clicking
    // B_Cancela closes the dialog so that Open returns.
    ui::testing::ModalHooks hooks([](const QString& m) { qFatal("%s", qPrintable(m)); });
    hooks.on<TF_PesquisaGlobal_av>([&](TF_PesquisaGlobal_av& d) {
        for (auto _ : state) {
            d.Word_Search->clear();
            // Sets the prefixes "f", "fr", … up to "fratur", one per key.
            for (int k = 1; k <= word.size(); ++k)
                d.Word_Search->setText(word.left(k));  // one key: the filter runs at once
            // Only the count after the last iteration is kept and reported.
            shown = d.cdsPesquisa.recordCount();
        }
        d.B_Cancela->Click();
    });
    TF_PesquisaGlobal_av dialog;
    dialog.qryPesquisa.setConnection(conn.get());
    dialog.Open(sql, 1, 2, 3, pgStyle::pgWordSearch, -1);
    // Read after Open returns, that is, after the hook has finished its loop.
    state.counters["rows_left"] = shown;
    // One iteration is six keys plus the clear.
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 6, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_LocalLookupTypingPerKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
