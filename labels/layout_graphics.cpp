// The graphics of a layout's packages, downloaded into a preview printer.
#include "labels/layout_graphics.h"

#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"
#include "platform/data/query.h"
#include "session/global_library.h"

namespace arven::labels {

QStringList loadLayoutGraphics(ZplObjectStore& store, double idLayout)
{
    // Same as the overload below, run on the connection module's main connection.
    return loadLayoutGraphics(*mainConnection(), store, idLayout);
}

QStringList loadLayoutGraphics(data::Connection& c, ZplObjectStore& store, double idLayout)
{
    data::Query q(&c);
    // Rows come in package order and then file order, so the files are rendered into the store in
    // that sequence.
    q.setSQL(QStringList{QStringLiteral("SELECT G.NOME_ARQUIVO, G.ARQUIVO"),
                         QStringLiteral("  FROM ARVEN_PCP.ARQUIVOS_GRF G, ARVEN_VEN.LAYOUT_EXP_GRF EXG"),
                         QStringLiteral(" WHERE EXG.ID_PACOTE_GRF = G.ID_PACOTE_GRF AND EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP"),
                         QStringLiteral(" ORDER BY G.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF")});
    q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    q.open();
    QStringList names;
    for (; !q.eof(); q.next()) {
        // The files reach the printer as UTF-8 text, as the upload sends them.
        renderZplLabels(q.field(1).asString().toUtf8(), 203, &store);
        // One name per row read, in query order, whether or not the file downloaded anything.
        names << q.field(0).asString();
    }
    q.close();
    return names;
}

QImage graphicFilePicture(const QByteArray& file)
{
    // A throwaway store, so that no caller's printer memory is touched.
    ZplObjectStore scratch;
    renderZplLabels(file, 203, &scratch);
    // The first non-null graphic in the order that names() lists them is returned.
    for (const QString& name : scratch.names()) {
        const QImage picture = scratch.graphic(name);
        if (!picture.isNull()) return picture;
    }
    return {};
}

}  // namespace arven::labels
