// Composition of ZPL labels from stored layouts: resolution choice, layout
// checks, parameter check, placeholder filling, usage stamp and gauge.
#include "label_db_fixture.h"
#include "labels/zpl_layout.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"
#include "port_capture.h"

using namespace arven;
using namespace arven::labels_testing;

// The case table leaves the trailing members (error, stamp) at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// How the station's resolution row looks for a case.
enum class Resolution { Code1, Code2, Code3, Code4, Null, NoRow };

// Rows rely on positional initialisation, so a new member must go where the tables' order still
// lines up.
struct LabelCase {
    const char* what;
    QString statement;           // the layout's SQL column
    // These fill LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI and LAYOUT_ETIQUETA_600DPI in turn. An
    // empty QString is written as the blank that the "blank … dpi" cases expect to be refused.
    QString zpl203, zpl300, zpl600;
    Resolution resolution = Resolution::Code1;
    QString sqlArgument;         // replaces the statement when not empty
    // This is written to NOVO_LAYOUT. Only 1 lets the layout be found. The row with 0 expects "não
    // localizado".
    int novoLayout = 1;
    std::vector<std::pair<QString, QVariant>> params;  // names and values (float when a number)
    QList<QByteArray> sends;     // bytes of each label, in order
    QString error;               // exact message; "*" for any error
    // This says whether DATA_ULTIMA_UTILIZACAO must be set after the call. Refusals made before
    // the statement runs leave it null, so those rows set false.
    bool stamped = true;
};

// Appends the CRLF every send ends with and encodes as UTF-8. It serves the case whose expected
// characters cannot be written as a byte literal.
QByteArray utf8Line(const QString& s) { return (s + QStringLiteral("\r\n")).toUtf8(); }

class ZplLayoutTest : public LabelDbTest {
protected:
    // Rewrites layout 1 and company 1's station row for one case. The stamp is reset to null, so
    // each case checks only its own use.
    void setUpCase(const LabelCase& c)
    {
        // The layout and the station's parameters are the plant owner's to set.
        testing_backend::fillCopy(file_, [&](data::Connection& owner) {
            data::Query u(&owner);
            u.setSQL(QStringLiteral("UPDATE ARVEN_VEN.LAYOUT_EXP SET SQL = :S, LAYOUT_ETIQUETA = :A, "
                                    "LAYOUT_ETIQUETA_300DPI = :B, LAYOUT_ETIQUETA_600DPI = :C, NOVO_LAYOUT = :N, "
                                    "DATA_ULTIMA_UTILIZACAO = NULL WHERE ID_LAYOUT_EXP = 1"));
            u.paramByName(QStringLiteral("S")).setAsString(c.statement);
            u.paramByName(QStringLiteral("A")).setAsString(c.zpl203);
            u.paramByName(QStringLiteral("B")).setAsString(c.zpl300);
            u.paramByName(QStringLiteral("C")).setAsString(c.zpl600);
            u.paramByName(QStringLiteral("N")).setAsInteger(c.novoLayout);
            u.execSQL();
            // All of company 1's station rows go first, so the case sees at most the one row
            // inserted below.
            owner.execSQL(QStringLiteral("DELETE FROM ARVEN_PCP.PARAMETRO_BALANCA WHERE CODIGO_EMPRESA = 1"));
            // No row at all: the table expects 203 dpi in that situation.
            if (c.resolution == Resolution::NoRow) return;
            // The enum's position plus one is the stored code: Code1 is 1 and Code3 is 3. Null
            // stores SQL NULL. Reordering the enum changes the codes.
            const QVariant code = c.resolution == Resolution::Null ? QVariant()
                                                                   : QVariant(static_cast<int>(c.resolution) + 1);
            row(owner, QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", 1},
                {"ESTACAO", QStringLiteral("BALANCA01")}, {"RESOLUCAO_IMPRESSORA_ZEBRA", code}});
        });
    }
};

}  // namespace

TEST_F(ZplLayoutTest, CasesOfCompositionChecksAndStamp)
{
    // "one" reads row 1, whose three columns are all filled. "two" reads row 2, whose NOME is
    // null, as the "null removes its placeholder" case relies on.
    const QString one = QStringLiteral("SELECT NOME, HEX, LOTE FROM ETIQUETA_TESTE WHERE ID = 1");
    const QString two = QStringLiteral("SELECT NOME, HEX FROM ETIQUETA_TESTE WHERE ID = 2");
    // The hex pairs are read as little-endian 16-bit units: "41 00 42 00" gives "AB", so "00 41 00
    // 42" gives U+4100 and U+4200, the two characters here.
    const QString cjk = QString(QChar(0x4100)) + QChar(0x4200);
    // Members are positional: what, statement, the 203/300/600 texts, resolution, SQL argument,
    // NOVO_LAYOUT, parameters, sends, then the optional error and stamp.
    const std::vector<LabelCase> cases = {
        {"exact-case and lower-case placeholders of one column", one, QStringLiteral("^XA<<NOME>>|<<nome>>^XZ"), {}, {},
         Resolution::Code1, {}, 1, {}, {"^XABoi Nelore|Boi Nelore^XZ\r\n"}},
        {"lower-case placeholder alone stays", one, QStringLiteral("^XA<<nome>>^XZ"), {}, {}, Resolution::Code1, {}, 1,
         {}, {"^XA<<nome>>^XZ\r\n"}},
        {"placeholder naming no column stays", one, QStringLiteral("<<OUTRO>><<NOME>>"), {}, {}, Resolution::Code1, {},
         1, {}, {"<<OUTRO>>Boi Nelore\r\n"}},
        {"null removes its placeholder", two, QStringLiteral("[<<NOME>>]"), {}, {}, Resolution::Code1, {}, 1, {},
         {"[]\r\n"}},
        {"UNICODE 41 00 42 00 is AB", one, QStringLiteral("^FD<<UNICODE HEX>>^FS"), {}, {}, Resolution::Code1, {}, 1,
         {}, {"^FDAB^FS\r\n"}},
        {"UNICODE 00 41 00 42 is two other characters", two, QStringLiteral("<<UNICODE HEX>>"), {}, {},
         Resolution::Code1, {}, 1, {}, {utf8Line(cjk)}},
        {"a non-hex digit stops decoding", QStringLiteral("SELECT HEX FROM ETIQUETA_TESTE WHERE ID = 3"),
         QStringLiteral("[<<UNICODE HEX>>]"), {}, {}, Resolution::Code1, {}, 1, {}, {"[A]\r\n"}},
        {"odd digits drop the last byte", QStringLiteral("SELECT '410042' HEX FROM DUAL"),
         QStringLiteral("[<<UNICODE HEX>>]"), {}, {}, Resolution::Code1, {}, 1, {}, {"[A]\r\n"}},
        {"a value is searched for the placeholders of later columns",
         QStringLiteral("SELECT '<<LOTE>>' A, LOTE FROM ETIQUETA_TESTE WHERE ID = 1"), QStringLiteral("<<A>>"), {}, {},
         Resolution::Code1, {}, 1, {}, {"L1\r\n"}},
        {"but not for those of earlier columns",
         QStringLiteral("SELECT LOTE, '<<LOTE>>' A FROM ETIQUETA_TESTE WHERE ID = 1"), QStringLiteral("<<A>>"), {}, {},
         Resolution::Code1, {}, 1, {}, {"<<LOTE>>\r\n"}},
        {"three rows, three sends from the pristine text",
         QStringLiteral("SELECT ID, NOME FROM ETIQUETA_TESTE ORDER BY ID"), QStringLiteral("<<ID>>:<<NOME>>"), {}, {},
         Resolution::Code1, {}, 1, {}, {"1:Boi Nelore\r\n", "2:\r\n", "3:Carca\xC3\xA7" "a\r\n"}},
        {"no rows prints nothing and stamps", QStringLiteral("SELECT NOME FROM ETIQUETA_TESTE WHERE ID = 99"),
         QStringLiteral("<<NOME>>"), {}, {}, Resolution::Code1, {}, 1, {}, {}},
        {"parameters are bound by name, any case",
         QStringLiteral("SELECT NOME FROM ETIQUETA_TESTE WHERE ID = :ID AND LOTE = :Lote"), QStringLiteral("<<NOME>>x"),
         {}, {}, Resolution::Code1, {}, 1, {{"id", 2.0}, {"LOTE", QStringLiteral("L2")}, {"ID", 1.0}}, {"x\r\n"}},
        {"a parameter the caller did not supply", QStringLiteral("SELECT NOME FROM ETIQUETA_TESTE WHERE ID = :ID AND LOTE = :Lote"),
         QStringLiteral("<<NOME>>"), {}, {}, Resolution::Code1, {}, 1, {{"ID", 1.0}}, {},
         QStringLiteral("Parâmetro (Lote) informado no SQL do Layout de Etiqueta (1) não previsto na Rotina de Impressão")},
        {"code 1 is 203 dpi", one, QStringLiteral("R203"), QStringLiteral("R300"), QStringLiteral("R600"),
         Resolution::Code1, {}, 1, {}, {"R203\r\n"}},
        {"code 2 is 300 dpi", one, QStringLiteral("R203"), QStringLiteral("R300"), QStringLiteral("R600"),
         Resolution::Code2, {}, 1, {}, {"R300\r\n"}},
        {"code 3 is 600 dpi", one, QStringLiteral("R203"), QStringLiteral("R300"), QStringLiteral("R600"),
         Resolution::Code3, {}, 1, {}, {"R600\r\n"}},
        {"another code prints nothing, silently", one, QStringLiteral("R203"), QStringLiteral("R300"),
         QStringLiteral("R600"), Resolution::Code4, {}, 1, {}, {}},
        {"an empty code prints nothing, silently", one, QStringLiteral("R203"), QStringLiteral("R300"),
         QStringLiteral("R600"), Resolution::Null, {}, 1, {}, {}},
        {"no station row is 203 dpi", one, QStringLiteral("R203"), QStringLiteral("R300"), QStringLiteral("R600"),
         Resolution::NoRow, {}, 1, {}, {"R203\r\n"}},
        {"only the chosen version must be filled", one, {}, QStringLiteral("R300"), {}, Resolution::Code2, {}, 1, {},
         {"R300\r\n"}},
        {"blank 203 dpi text", one, QStringLiteral("  \r\n"), QStringLiteral("R300"), {}, Resolution::Code1, {}, 1, {},
         {}, QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (1) está vazio. Por favor verifique."), false},
        {"blank 300 dpi text", one, QStringLiteral("R203"), {}, {}, Resolution::Code2, {}, 1, {}, {},
         QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (1) está vazio. Por favor verifique."), false},
        {"blank 600 dpi text", one, QStringLiteral("R203"), {}, QStringLiteral(" "), Resolution::Code3, {}, 1, {}, {},
         QStringLiteral("O campo Código ZPL 600 dpi do Layout Etiqueta (1) está vazio. Por favor verifique."), false},
        {"NOVO_LAYOUT other than 1 is not found", one, QStringLiteral("R203"), {}, {}, Resolution::Code1, {}, 0, {}, {},
         QStringLiteral("Layout Etiqueta (1) não localizado. Por favor verifique."), false},
        {"the SQL argument replaces the statement", QStringLiteral("SELECT 'x' NOME FROM DUAL"),
         QStringLiteral("<<NOME>>"), {}, {}, Resolution::Code1, one, 1, {}, {"Boi Nelore\r\n"}},
        {"a blank SQL column is refused even with an SQL argument", QStringLiteral("   "), QStringLiteral("<<NOME>>"),
         {}, {}, Resolution::Code1, one, 1, {}, {},
         QStringLiteral("O campo Comando SQL do Layout Etiqueta (1) está vazio. Por favor verifique."), false},
        {"a failing statement stops with the database's error and stamps",
         QStringLiteral("SELECT NADA FROM NAO_EXISTE"), QStringLiteral("<<NADA>>"), {}, {}, Resolution::Code1, {}, 1,
         {}, {}, QStringLiteral("*")},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites the shared layout row before printing, so it does not matter that the
        // cases run in sequence.
        setUpCase(c);
        TParametrosEtiquetaList params;
        for (const auto& [name, value] : c.params)
            params.Add({name, value, value.typeId() == QMetaType::Double ? data::FieldType::Float : data::FieldType::String});
        // A new capture per case, so the sends compared below belong to this case alone.
        CapturePorts ports;
        QString error;
        try {
            // A call that returns must report true. Any thrown message is kept, to compare against
            // the row's error.
            EXPECT_TRUE(ImprimirEtiquetaZPL(params, QStringLiteral("LPT1"), c.sqlArgument, nullptr, 1));
        } catch (const Exception& e) {
            error = e.message();
        }
        // "*" accepts any non-empty message. It is used where the text comes from the database and
        // is not fixed.
        if (c.error == QLatin1String("*"))
            EXPECT_FALSE(error.isEmpty());
        else
            EXPECT_EQ(error, c.error);
        QList<QByteArray> sent;
        // Every port opened must target the device LPT1 stands for, and must end both closed and
        // released, whichever way the case ended.
        for (const CapturedPort& p : ports.ports) {
            EXPECT_EQ(p.target, QStringLiteral("/dev/usb/lp0"));
            EXPECT_TRUE(p.closed && p.released);
            sent << p.bytes;
        }
        // Sends are compared in order, one per row. An empty list is expected for refusals and for
        // the silent resolution codes.
        EXPECT_EQ(sent, c.sends);
        // The usage date must be set exactly when the row says stamped, including after a failing
        // statement.
        EXPECT_EQ(!data::isNull(value(QStringLiteral(
                      "SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"))),
                  c.stamped);
    }
}

TEST_F(ZplLayoutTest, PortFailureStopsThePrintingAndStillStamps)
{
    // The trailing LabelCase members keep their defaults: resolution code 1 and NOVO_LAYOUT 1. The
    // statement returns three rows.
    setUpCase({"", QStringLiteral("SELECT ID FROM ETIQUETA_TESTE ORDER BY ID"), QStringLiteral("<<ID>>")});
    CapturePorts ports;
    // Writing is made to fail, so the first label's write is the failure.
    ports.failAt = PortStage::Write;
    try {
        ImprimirEtiquetaZPL(TParametrosEtiquetaList(), QStringLiteral("COM1"), {}, nullptr, 1);
        // Reaching this line means no exception was raised, which fails the test.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Problemas ao enviar dados para a impressora !"));
    }
    // Only one port was opened: printing stops at the first failed write instead of trying the
    // later rows.
    ASSERT_EQ(ports.ports.size(), 1);
    EXPECT_TRUE(ports.ports[0].released);
    // The usage is recorded even though nothing printed.
    EXPECT_FALSE(data::isNull(value(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP"))));
}

// The use is recorded after a failure too; when that fails as well (here
// the connection refuses it), the operator still gets the port's message.
TEST_F(ZplLayoutTest, AStampThatFailsAfterAPortFailureKeepsThePortsMessage)
{
    setUpCase({"", QStringLiteral("SELECT ID FROM ETIQUETA_TESTE ORDER BY ID"), QStringLiteral("<<ID>>")});
    CapturePorts ports;
    ports.failAt = PortStage::Write;
    int stamps = 0;
    // The hook fires only for the stamp's call, counts it, and makes it fail. The previous hook is
    // kept so it can be restored.
    const data::TraceHook previous = db().setTraceHook([&](const data::TraceEntry& e) {
        if (!e.original.contains(QStringLiteral("setar_data_utilizacao"))) return;
        ++stamps;
        throw EDatabaseError(QStringLiteral("stamp refused"));
    });
    QString error;
    try {
        ImprimirEtiquetaZPL(TParametrosEtiquetaList(), QStringLiteral("COM1"), {}, nullptr, 1);
    } catch (const Exception& e) {
        error = e.message();
    }
    // The hook is restored before the checks, so later tests on this connection do not have their
    // stamps refused.
    db().setTraceHook(previous);
    // The stamp is tried exactly once and not retried after it fails.
    EXPECT_EQ(stamps, 1);
    // The port's message reaches the operator, not the stamp's error.
    EXPECT_EQ(error, QStringLiteral("Problemas ao enviar dados para a impressora !"));
}

TEST_F(ZplLayoutTest, QueryFormPassesItsParametersAndTheGaugeCountsTheRows)
{
    // The layout's statement takes :DESDE, which comes from the form's query below.
    setUpCase({"", QStringLiteral("SELECT ID FROM ETIQUETA_TESTE WHERE ID >= :DESDE ORDER BY ID"),
               QStringLiteral("<<ID>>")});
    data::Query q(&db());
    // :OUTRO exists only in the form's query. The layout's statement does not use it, and the call
    // still succeeds.
    q.setSQL(QStringLiteral("SELECT 1 FROM DUAL WHERE :DESDE = :OUTRO"));
    // DESDE 2 selects IDs 2 and 3, so the gauge's maximum is 2.
    q.paramByName(QStringLiteral("DESDE")).setAsFloat(2);
    q.paramByName(QStringLiteral("OUTRO")).setAsString(QStringLiteral("x"));
    ui::Gauge gauge(nullptr, QStringLiteral("Gauge1"));
    gauge.setVisible(false);
    CapturePorts ports;
    QStringList seen;
    // Progress, maximum and visibility are recorded at each write. "0/2 1" then "1/2 1" shows the
    // gauge made visible, sized to the rows, and advanced after each label.
    ports.onWrite = [&] {
        seen << QStringLiteral("%1/%2 %3").arg(gauge.Progress()).arg(gauge.maximum()).arg(gauge.isVisibleTo(nullptr));
    };
    // LPT2 maps to /dev/usb/lp1, one past LPT1's lp0.
    EXPECT_TRUE(ImprimirEtiquetaZPL(&gauge, q, QStringLiteral("LPT2"), {}, 1));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0/2 1"), QStringLiteral("1/2 1")}));
    EXPECT_EQ(gauge.Progress(), 2);
    // The gauge ends at 2 and is hidden again once printing finishes.
    EXPECT_FALSE(gauge.isVisibleTo(nullptr));
    ASSERT_EQ(ports.ports.size(), 2);
    EXPECT_EQ(ports.ports[0].target, QStringLiteral("/dev/usb/lp1"));
    // The second label is row 3's ID followed by CRLF.
    EXPECT_EQ(ports.ports[1].bytes, QByteArray("3\r\n"));
}

TEST_F(ZplLayoutTest, StationNameAndParameterList)
{
    const struct {
        const char* client;
        const char* name;
    } cases[] = {
        {"balanca01", "BALANCA01"},         {" bal1 ", " BAL1 "},
        {"Console", "SERVIDOR-DA-PLA"},    {"console", "CONSOLE"},
        {"MS Sans Serif", "SERVIDOR-DA-PLA"}, {"abc", "SERVIDOR-DA-PLA"},
        {"   ", "SERVIDOR-DA-PLA"},        {"pc?01", "PC?01"},
    };
    for (const auto& c : cases) {
        // The expected names show that a client name is upper-cased with its spaces kept.
        // "Console" with that capitalisation, "MS Sans Serif", "abc" and blanks give
        // SERVIDOR-DA-PLA instead.
        station.clientName = QString::fromLatin1(c.client);
        EXPECT_EQ(NomeEstacao(), QString::fromLatin1(c.name)) << c.client;
    }

    TParametrosEtiquetaList list;
    // Add returns the new index. A name differing only in case is added as a second entry, not
    // merged.
    EXPECT_EQ(list.Add({QStringLiteral("Data_Abate"), 1.0, data::FieldType::Float}), 0);
    EXPECT_EQ(list.Add({QStringLiteral("DATA_ABATE"), 2.0, data::FieldType::Float}), 1);
    // GetParam ignores case and returns the first match, so the value is 1.0, not 2.0.
    EXPECT_EQ(list.GetParam(QStringLiteral("data_abate"))->valor, QVariant(1.0));
    // A name not in the list gives null instead of throwing.
    EXPECT_EQ(list.GetParam(QStringLiteral("AÇÃO")), nullptr);
    EXPECT_EQ(list.Get(1).valor, QVariant(2.0));
    // Get past the last index throws.
    EXPECT_THROW(list.Get(2), Exception);
}

// A stored statement is opened only as one query: anything else is refused
// before it runs, naming the layout, and leaves the usage date alone; the
// caller's own statement does not make the layout's acceptable.
TEST_F(ZplLayoutTest, TheLayoutsStatementRunsOnlyAsOneQuery)
{
    // Every expected refusal starts with this field name. The ones that reject what the statement
    // does end with "only".
    const QString field = QStringLiteral("O campo Comando SQL do Layout Etiqueta (1)");
    const QString only = QStringLiteral(": só uma consulta (SELECT) é aceita. Por favor verifique.");
    const struct {
        const char* statement;
        const char* sqlArgument;
        QString error;
    } cases[] = {
        {"DELETE FROM ETIQUETA_TESTE", "", field + QStringLiteral(" não é uma consulta (começa com DELETE)") + only},
        {"BEGIN DELETE FROM ETIQUETA_TESTE; END;", "", field + QStringLiteral(" não é uma consulta (começa com BEGIN)") + only},
        {"SELECT NOME FROM ETIQUETA_TESTE; DELETE FROM ETIQUETA_TESTE", "", field + QStringLiteral(" tem mais de um comando") + only},
        {"SELECT NOME FROM ETIQUETA_TESTE FOR UPDATE", "", field + QStringLiteral(" altera ou bloqueia dados (UPDATE)") + only},
        {"-- DELETE FROM ETIQUETA_TESTE", "", field + QStringLiteral(" está vazio. Por favor verifique.")},
        {"DELETE FROM ETIQUETA_TESTE", "SELECT NOME FROM ETIQUETA_TESTE",
         field + QStringLiteral(" não é uma consulta (começa com DELETE)") + only},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // The layout's statement is stored, and its text is what the refusal checks.
        setUpCase({"", QString::fromLatin1(c.statement), QStringLiteral("^XA^FD<<NOME>>^FS^XZ")});
        CapturePorts ports;
        try {
            // In the last case a valid SELECT is passed as the argument, yet the stored DELETE is
            // still refused.
            ImprimirEtiquetaZPL(TParametrosEtiquetaList(), QStringLiteral("LPT1"), QString::fromLatin1(c.sqlArgument), nullptr, 1);
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        // No port is opened: the refusal comes before any label is composed.
        EXPECT_TRUE(ports.ports.isEmpty());
        // Two named rows remain, so no DELETE ran, including the one after the semicolon.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_TESTE WHERE NOME IS NOT NULL")).toInt(), 2);
        // The usage date stays null, because these refusals happen before the statement runs.
        EXPECT_TRUE(data::isNull(value(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP"))));
    }
}

// Text from the database reaches the port as field text, never as a
// command; where it cannot be written safely the label is refused.
TEST_F(ZplLayoutTest, DatabaseTextNeverBecomesACommand)
{
    // The rows show escaping across paths. A decoded UNICODE value is escaped the same way. A
    // value filled into another's placeholder ("<<LOTE>>" becoming "^XZ") is escaped as "_5EXZ".
    const struct {
        const char* what;
        const char* statement;
        const char* layout;
        QByteArray sent;
        QString error;
    } cases[] = {
        {"a closing field and a control command", "SELECT '^FS~JR' NOME FROM DUAL", "^XA^FO10,10^FD<<NOME>>^FS^XZ",
         "^XA^FO10,10^FH_^FD_5EFS_7EJR^FS^XZ\r\n"},
        {"a decoded UNICODE value the same", "SELECT '5E007E00' HEX FROM DUAL", "^XA^FD<<UNICODE HEX>>^FS^XZ",
         "^XA^FH_^FD_5E_7E^FS^XZ\r\n"},
        {"a value filled into another value's place", "SELECT '<<LOTE>>' A, '^XZ' LOTE FROM DUAL", "^XA^FDx<<A>>^FS^XZ",
         "^XA^FH_^FDx_5EXZ^FS^XZ\r\n"},
        {"outside a field a prefix is refused", "SELECT '1^XZ~JR' NOME FROM DUAL", "^XA^PQ<<NOME>>^XZ", {},
         QStringLiteral("O valor da coluna (NOME) contém ^ ou ~ e o Layout Etiqueta (1) o coloca fora de um campo de texto "
                        "(^FD), onde viraria comando. Por favor verifique.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The trailing LabelCase members keep their defaults: resolution code 1, so the 203 dpi
        // text is used.
        setUpCase({"", QString::fromLatin1(c.statement), QString::fromLatin1(c.layout)});
        CapturePorts ports;
        QString error;
        try {
            ImprimirEtiquetaZPL(TParametrosEtiquetaList(), QStringLiteral("LPT1"), {}, nullptr, 1);
        } catch (const Exception& e) {
            error = e.message();
        }
        // Rows that print expect an empty error.
        EXPECT_EQ(error, c.error);
        QByteArray sent;
        // All sends are joined, so a refused label must contribute no bytes at all.
        for (const CapturedPort& p : ports.ports) sent += p.bytes;
        EXPECT_EQ(sent, c.sent);
        // The refusal came after the statement ran: the use is recorded.
        EXPECT_FALSE(data::isNull(value(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP"))));
    }
}
