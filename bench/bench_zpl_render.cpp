// Drawing one 4 x 6 inch carcass label in the preview, at 203 and at 300
// dpi: text lines, a ^FB block, boxes and a reverse field, a Code 128, a QR
// code, a Data Matrix and a 200 x 100 dot graphic field. per_label_ms is
// the time of one label; an operator looks at a label page by page, so a
// few tens of milliseconds per label are not felt.
//
//   bench_zpl_render
#include "zpl/zpl_render.h"
#include "platform/ui/application.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cmath>

using namespace arven;

namespace {

// The label in dots of a 203 dpi printer, scaled for the others.
QByteArray fourBySixLabel(int dpi)
{
    const double k = dpi / 203.0;
    auto d = [k](int v) { return QByteArray::number(int(std::lround(v * k))); };
    QByteArray z = "^XA^CI28^PW" + d(812) + "^LL" + d(1218) + "^LH0,0";
    z += "^FO" + d(20) + "," + d(20) + "^GB" + d(772) + "," + d(1178) + "," + d(4) + "^FS";
    z += "^FO" + d(40) + "," + d(40) + "^GB" + d(732) + "," + d(90) + "," + d(90) + "^FS";
    z += "^FO" + d(60) + "," + d(55) + "^A0N," + d(60) + "," + d(60) + "^FR^FDFRIGORÍFICO ARVEN^FS";
    const char* const lines[] = {"SEQ 1234  BANDA A", "TRASEIRO", "DESTINO: UNIÃO EUROPEIA", "BRINCO: 105500100000037",
                                 "ABATE: 11/12/2024"};
    int y = 160;
    for (const char* line : lines) {
        z += "^FO" + d(40) + "," + d(y) + "^A0N," + d(44) + "," + d(44) + "^FD" + QByteArray(line) + "^FS";
        y += 60;
    }
    z += "^FO" + d(40) + "," + d(470) + "^A0N," + d(28) + "," + d(28) + "^FB" + d(732) + ",4,4,L,0"
         "^FDCarcaça resfriada, manter entre 0 e 7 °C. Produto inspecionado, destinado à exportação; "
         "rastreabilidade por brinco e lote de abate conforme cadastro do frigorífico.^FS";
    z += "^BY" + d(3) + ",3," + d(120) + "^FO" + d(40) + "," + d(640) + "^BCN," + d(120) + ",Y,N,N^FD0001/1-20241211^FS";
    z += "^FO" + d(40) + "," + d(840) + "^BQN,2," + d(6) + "^FDQA,https://rastreio.example/0001-1-20241211^FS";
    z += "^FO" + d(330) + "," + d(850) + "^BXN," + d(8) + ",200^FD0001/1;20241211;UE^FS";
    QByteArray graphic;
    const int rowBytes = int(std::lround(25 * k));
    const int rows = int(std::lround(100 * k));
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < rowBytes; ++b) graphic += (r / 10 + b) % 2 ? "F0" : "0F";
    z += "^FO" + d(560) + "," + d(850) + "^GFA," + QByteArray::number(rowBytes * rows) + "," +
         QByteArray::number(rowBytes * rows) + "," + QByteArray::number(rowBytes) + "," + graphic + "^FS";
    z += "^XZ";
    return z;
}

void BM_RenderFourBySixLabel(benchmark::State& state)
{
    ui::ensureApplication();
    const int dpi = int(state.range(0));
    const QByteArray label = fourBySixLabel(dpi);
    labels::ZplLabelImage last = labels::renderZpl(label, dpi);  // fonts loaded before timing
    if (last.image.isNull() || !last.unknownCommands.isEmpty() || !last.problems.isEmpty()) {
        state.SkipWithError("the label does not render cleanly");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        last = labels::renderZpl(label, dpi);
        benchmark::DoNotOptimize(last.image.constBits());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_label_ms"] = seconds * 1e3 / double(state.iterations());
    state.counters["dots"] = double(last.image.width()) * last.image.height();
}
BENCHMARK(BM_RenderFourBySixLabel)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
