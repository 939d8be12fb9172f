// Database values placed into ZPL: in field data escaped with ^FH, elsewhere
// refused when they hold a prefix; the layout's own commands untouched.
#include "labels/zpl_data_placement.h"
#include "platform/data/errors.h"
#include "zpl_reading.h"

#include <gtest/gtest.h>

using namespace arven;
using namespace arven::labels_testing;
using labels::LabelPiece;

namespace {

// The layout `text` with a value from `values` at each "§", in order.
std::vector<LabelPiece> pieces(const QString& text, const QStringList& values)
{
    // Each layout segment becomes a piece flagged false with an empty column name, and each gap
    // between segments becomes a piece flagged true with the column NOME. For example, "^FD§^FS"
    // with {"x"} yields the layout piece "^FD", then the value "x", then the layout piece "^FS".
    std::vector<LabelPiece> out;
    // Empty parts are kept, so a "§" at either end still makes a gap: "§^XA^XZ" splits into "" and
    // "^XA^XZ", giving an empty layout piece before the value.
    const QStringList parts = text.split(QStringLiteral("§"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        out.push_back({parts[i], false, {}});
        // Only the gaps between parts take a value. values.value(i) gives an empty string when
        // there are fewer values than "§" marks, so a missing value places nothing instead of
        // reading past the list. NOME is the column name the refusal messages quote.
        if (i + 1 < parts.size()) out.push_back({values.value(i), true, QStringLiteral("NOME")});
    }
    return out;
}

// The label, or the refusal's message.
QString placed(const QString& text, const QStringList& values)
{
    try {
        // "7" is the layout number that every expected refusal quotes as "Layout Etiqueta (7)".
        return labels::composedLabel(pieces(text, values), QStringLiteral("7"));
    } catch (const Exception& e) {
        // The "refused: " prefix lets one expected-output column hold either a finished label or a
        // refusal message.
        return QStringLiteral("refused: ") + e.message();
    }
}

}  // namespace

// The rows show the indicator being chosen. It is "_" by default. When the field's own text
// already uses "_", as in "_41", the first unused one is taken, "\". A layout's own ^FH indicator
// is kept. Once a field has ^FH, every value in it is escaped.
TEST(ZplDataPlacement, ValuesAreEscapedInFieldDataAndRefusedWhereTheyWouldBeCommands)
{
    // This is the refusal for a ^ or ~ that would land outside field data: in a parameter, in a
    // comment, or before ^XA.
    const QString refusedPrefix = QStringLiteral("refused: O valor da coluna (NOME) contém ^ ou ~ e o Layout Etiqueta (7) o "
                                                 "coloca fora de um campo de texto (^FD), onde viraria comando. Por favor verifique.");
    // This is the refusal for a value placed where it would form or complete a command's letters.
    // It also applies after a tilde already in field data.
    const QString refusedCode =
        QStringLiteral("refused: O Layout Etiqueta (7) coloca a coluna (NOME) no nome de um comando ZPL. Por favor verifique.");
    // Each row holds a failure description, a layout with "§" marks, the values in the order of
    // the marks, and the exact label or "refused: " message expected.
    const struct {
        const char* what;
        QString layout;
        QStringList values;
        QString out;
    } cases[] = {
        {"an ordinary value leaves the bytes as they were", "^XA^FD§^FS^XZ", {"Boi Nelore_41"}, "^XA^FDBoi Nelore_41^FS^XZ"},
        {"a field that closes itself gets ^FH", "^XA^FD§^FS^XZ", {"^FS^IDR:*.*^FS"},
         "^XA^FH_^FD_5EFS_5EIDR:*.*_5EFS^FS^XZ"},
        {"a control command", "^FD§^FS", {"~JR"}, "^FH_^FD_7EJR^FS"},
        {"the new indicator escapes itself", "^FD§^FS", {"a_^"}, "^FH_^FDa_5F_5E^FS"},
        {"line breaks and DEL are bytes of the field", "^FD§^FS", {QStringLiteral("A\r\nB\x7F")}, "^FH_^FDA_0D_0AB_7F^FS"},
        {"an indicator the field's own text does not use", "^FD§_41^FS", {"^"}, "^FH\\^FD\\5E_41^FS"},
        {"the layout's ^FH and its indicator", "^FH#^FD§^FS", {"a#b_c^"}, "^FH#^FDa#23b_c#5E^FS"},
        {"the layout's ^FH with the default indicator", "^FH^FD§^FS", {"x_41"}, "^FH^FDx_5F41^FS"},
        {"every value of the field, once it has ^FH", "^FD§ §^FS", {"x_1", "^"}, "^FH_^FDx_5F1 _5E^FS"},
        {"later data of the same field keep their text", "^FO1,1^FD§^FD_41^FS", {"~"}, "^FO1,1^FH\\^FD\\7E^FD_41^FS"},
        {"the next field is another", "^FD§^FS^FD_41^FS", {"^"}, "^FH_^FD_5E^FS^FD_41^FS"},
        {"accented text is text", "^CI28^FD§^FS", {"João ~"}, "^CI28^FH_^FDJoão _7E^FS"},
        {"a parameter may take a plain value", "^FO§,10^FDx^FS", {"15"}, "^FO15,10^FDx^FS"},
        {"but not a prefix", "^FO§,10^FDx^FS", {"1^FS"}, refusedPrefix},
        {"nor a comment", "^FX§^FS", {"a~JR"}, refusedPrefix},
        {"nor text before the label", "§^XA^XZ", {"~JR"}, refusedPrefix},
        {"a value cannot make a command's letters", "^XA^§^FS", {"IDR:*.*"}, refusedCode},
        {"nor finish them", "^XA^F§^FS", {"X"}, refusedCode},
        {"an empty value makes nothing", "^XA^§FDx^FS", {""}, "^XA^FDx^FS"},
        {"^A takes its font name as a parameter", "^A§N,30,30^FDx^FS", {"0"}, "^A0N,30,30^FDx^FS"},
        {"a tilde of field data before a value", "^FDa~§^FS", {"JR"}, refusedCode},
        {"a value cannot choose the escapes", "^FH§^FDx^FS", {"#"},
         "refused: O Layout Etiqueta (7) coloca a coluna (NOME) no comando ^FH, que muda a leitura do texto seguinte. Por favor verifique."},
        {"nor the encoding", "^CI§^FDx^FS", {"15"},
         "refused: O Layout Etiqueta (7) coloca a coluna (NOME) no comando ^CI, que muda a leitura do texto seguinte. Por favor verifique."},
        {"a layout changing its prefix takes no values", "^XA^CC`^FD§^FS", {"x"},
         "refused: O Layout Etiqueta (7) troca o caractere de comando ZPL (^CC) e por isso não pode receber textos do banco de "
         "dados. Por favor verifique."},
        {"even by a control command in field data", "^XA^FDa~CT+^FS^FD§^FS", {"x"},
         "refused: O Layout Etiqueta (7) troca o caractere de comando ZPL (~CT) e por isso não pode receber textos do banco de "
         "dados. Por favor verifique."},
        {"^CD changes only the delimiter", "^XA^CD;^FO1;1^FD§^FS", {"^"}, "^XA^CD;^FO1;1^FH_^FD_5E^FS"},
        {"a multi-byte set takes ASCII", "^CI15^FD§^FS", {"Nelore"}, "^CI15^FDNelore^FS"},
        {"but nothing beyond it", "^CI15^FD§^FS", {"João"},
         "refused: O Layout Etiqueta (7) usa a codificação ^CI15, na qual o valor da coluna (NOME) não pode ser impresso com "
         "segurança; use ^CI28 (UTF-8). Por favor verifique."},
        {"no indicator left", "^FD§_\\|#@!%&*+=?$/;:'\"[]{}()-.^FS", {"^"},
         "refused: O campo de texto do Layout Etiqueta (7) onde entra a coluna (NOME) usa todos os indicadores possíveis de ^FH. "
         "Por favor verifique."},
    };
    // Both sides are converted to std::string so that a mismatch prints readable text, followed by
    // the row's description.
    for (const auto& c : cases) EXPECT_EQ(placed(c.layout, c.values).toStdString(), c.out.toStdString()) << c.what;
}

// Whatever the value, a field prints it as it is and the label runs the
// layout's own commands (a ^FH aside).
TEST(ZplDataPlacement, HostileValuesPrintAsTextAndRunNoCommand)
{
    const QString layouts[] = {
        QStringLiteral("^XA^FO20,20^A0N,30,30^FD§^FS^FO20,60^FDDESTINO: A^FS^XZ"),
        QStringLiteral("^XA^FO20,20^FB400,3^FH\\^FDProdutor: § (§)^FS^XZ"),
        QStringLiteral("^XA^FO20,20^BCN,80^FD§^FS^FO20,120^FV§^FS^XZ"),
    };
    // The values try to close the field and start commands, run a control command, forge a second
    // field, pre-write escapes for both indicators, end the label mid-field, flood it with tildes,
    // and download a graphic behind control bytes.
    const QString hostile[] = {
        QStringLiteral("^FS^IDR:*.*^FS"),
        QStringLiteral("~JR"),
        QStringLiteral("X^FS^FO20,60^A0N,40,40^FDDESTINO: B^FS"),
        QStringLiteral("_5E\\5E_ ^FH\\_7E"),
        QStringLiteral("JOÃO\r\nSILVA\n^XZ^XA"),
        QStringLiteral("~").repeated(3000) + QStringLiteral("^"),
        QStringLiteral("\t\x01\x1B~DGR:X.GRF,2,1,FF"),
    };
    for (const QString& layout : layouts) {
        // The layout with every "§" removed is what the label must run as commands when the values
        // contribute none.
        const QByteArray own = QString(layout).replace(QStringLiteral("§"), QString()).toUtf8();
        for (const QString& value : hostile) {
            // Only the first 40 characters of the value go into the trace, so the 3000-tilde value
            // does not swamp the failure output.
            SCOPED_TRACE((layout + QStringLiteral(" / ") + value.left(40)).toStdString());
            // Both gaps get the same value. Layouts with a single "§" use only the first one.
            const QByteArray label = labels::composedLabel(pieces(layout, {value, value}), QStringLiteral("7")).toUtf8();
            // Placement may add a ^FH before a field, so the command sequences are compared with
            // that left aside. Any other extra command came from a value.
            EXPECT_EQ(codesWithoutFH(label), codesWithoutFH(own));
            // The splitter reads a tilde in field data as text, a printer may not.
            EXPECT_EQ(label.count('~'), own.count('~'));
            // These are the fields as they would print, with escapes read back into text.
            const QStringList fields = printedFields(label);
            // A \x02 marks each gap, and each mark is then replaced by the raw value. This makes
            // the expected field the layout's text with the value exactly as given.
            QStringList expected = printedFields(QString(layout).replace(QStringLiteral("§"), QStringLiteral("\x02")).toUtf8());
            for (QString& f : expected) f.replace(QChar(2), value);
            // Equal lists mean each value prints whole in its own field, with no field split off
            // or added.
            EXPECT_EQ(fields, expected);
        }
    }
}
