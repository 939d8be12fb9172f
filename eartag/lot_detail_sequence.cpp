// Moving the current animal one place earlier or later in the day's
// slaughter sequence (U_ManutencaoBrincosDetalhe, b_AdiantaSeq and
// b_RetardaSeq). The server holds the day, swaps the numbers and records
// the change, all in the move's one transaction; the window reads the lot
// again and stays on the animal it moved.
#include "eartag/lot_detail_window.h"

#include "platform/data/action_transaction.h"
#include "platform/data/value.h"

namespace arven {

namespace {

QString sequenceBlock(const char* routine)
{
    return QStringLiteral("BEGIN\n"
                          "  ARVEN_PEC.PKG_REGISTRO_ABATE.%1(:ID_REGISTRO_ABATE, :DATA, :CODIGO_EMPRESA, :ID_LOTE_ABATE);\n"
                          "  COMMIT;\n"
                          "END;\n")
        .arg(QLatin1String(routine));
}

}  // namespace

void TF_ManutencaoBrincosDetalhe::moveSequence(data::Query& statement)
{
    data::ClientDataSet& animal = *cds_Brincos;
    id_registro_abate = animal.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat();
    statement.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsFloat(id_registro_abate);
    statement.paramByName(QStringLiteral("DATA")).setValue(lot_.selection.dayParam());
    statement.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(lot_.selection.company);
    statement.paramByName(QStringLiteral("ID_LOTE_ABATE"))
        .setAsFloat(animal.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asFloat());
    {
        data::ActionTransaction move(*statement.connection());
        statement.execSQL();
        move.commit();
    }
    // The list as the server has it now: an unfinished edit and changes not
    // yet written are dropped with it.
    if (animal.state() == data::DataSetState::Edit || animal.state() == data::DataSetState::Insert) animal.cancel();
    RecarregaRegistros();
}

void TF_ManutencaoBrincosDetalhe::b_AdiantaSeqClick()
{
    moveSequence(*Q_AdiantaSequencia);
}

void TF_ManutencaoBrincosDetalhe::b_RetardaSeqClick()
{
    moveSequence(*Q_RetardaSequencia);
}

void TF_ManutencaoBrincosDetalhe::buildSequenceStatements()
{
    auto block = [this](const QString& name, const char* routine) {
        data::Query* q = makeQuery(name, sequenceBlock(routine));
        q->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setDataType(data::FieldType::Float);
        q->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::Date);
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);
        q->paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Float);
        return q;
    };
    Q_AdiantaSequencia = block(QStringLiteral("Q_AdiantaSequencia"), "ADIANTA_SEQUENCIA");
    Q_RetardaSequencia = block(QStringLiteral("Q_RetardaSequencia"), "RETARDA_SEQUENCIA");
    b_AdiantaSeq->OnClick = [this] { b_AdiantaSeqClick(); };
    b_RetardaSeq->OnClick = [this] { b_RetardaSeqClick(); };
}

}  // namespace arven
