// The sinks of label composition: what a port receives for field-based
// lines, how their port failures read and release the port, and that a
// buffer keeps exactly the bytes the port would have had.
#include "labels/label_sink.h"
#include "labels/port_output.h"
#include "platform/data/errors.h"
#include "port_capture.h"

#include <gtest/gtest.h>

using namespace arven;
using namespace arven::labels;
using arven::labels_testing::CapturePorts;

namespace {

void writeLines(LabelSink& sink, const QStringList& lines)
{
    sink.beginLines();
    for (const QString& l : lines) sink.line(l);
    sink.endLines(true);
}

}  // namespace

TEST(LabelSink, FieldLinesGoOverOneOpeningInTheSingleByteCodePage)
{
    CapturePorts ports;
    PortSink tsprn(QStringLiteral("TSPRN"));
    writeLines(tsprn, {QStringLiteral("AÇÃO"), QString()});
    PortSink file(QStringLiteral("/tmp/etiquetas.prn"));
    writeLines(file, {QStringLiteral("ç")});
    ASSERT_EQ(ports.ports.size(), 2);
    EXPECT_EQ(ports.ports[0].target, QStringLiteral("<default printer>"));
    EXPECT_EQ(ports.ports[0].bytes, QByteArray("A\xC7\xC3O\r\n\r\n"));
    EXPECT_EQ(ports.ports[1].target, QStringLiteral("/tmp/etiquetas.prn"));
    EXPECT_EQ(ports.ports[1].bytes, QByteArray("\xE7\r\n"));
    for (const auto& p : ports.ports) {
        EXPECT_TRUE(p.opened);
        EXPECT_TRUE(p.closed);
        EXPECT_TRUE(p.released);
    }

    // The buffer keeps the same bytes, and a text label as EnviarImpressora
    // would send it (blank labels are not sent).
    BufferSink buffer;
    writeLines(buffer, {QStringLiteral("ç")});
    buffer.label(QStringLiteral("^XAç^XZ"));
    buffer.label(QStringLiteral("  \t"));
    ASSERT_EQ(buffer.jobs().size(), 2u);
    EXPECT_EQ(buffer.jobs()[0], ports.ports[1].bytes);
    EXPECT_EQ(buffer.jobs()[1], portBytes(QStringLiteral("^XAç^XZ"), QStringLiteral("LPT1")));
    EXPECT_EQ(buffer.jobs()[1], QByteArray("^XA\xC3\xA7^XZ\r\n"));
}

TEST(LabelSink, PortFailuresOfFieldLinesAreInputOutputErrorsAndReleaseThePort)
{
    struct Case {
        const char* name;
        PortStage stage;
        QString message;
        bool closed;  // closed once more after the failure
    } cases[] = {
        {"open", PortStage::Open, QStringLiteral("Erro de E/S ao abrir a porta LPT1: test failure"), false},
        {"write", PortStage::Write, QStringLiteral("Erro de E/S ao gravar na porta LPT1: test failure"), true},
        {"close", PortStage::Close, QStringLiteral("Erro de E/S ao fechar a porta LPT1: test failure"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturePorts ports;
        ports.failAt = c.stage;
        PortSink sink(QStringLiteral("LPT1"));
        QString message;
        try {
            sink.beginLines();
            try {
                sink.line(QStringLiteral("X"));
            } catch (...) {
                sink.endLines(false);  // a close after a failure never replaces its error
                throw;
            }
            sink.endLines(true);
        } catch (const Exception& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
        ASSERT_EQ(ports.ports.size(), 1);
        EXPECT_TRUE(ports.ports[0].released);
        EXPECT_EQ(ports.ports[0].closed, c.closed);
    }
}
