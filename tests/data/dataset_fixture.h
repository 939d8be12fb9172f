/*
 * Members are declared in dependency order: table before the connection whose factory captures it,
 * then the query, provider and list, each built on the one before. SetUp fills the table, opens
 * the connection, sets the SQL and the provider's table name, and links the list to the provider.
 * It leaves the list closed, so each test chooses when to open and whether to record events first.
 * tableValue reads the table directly, which lets a test check what the provider actually wrote.
 */
#pragma once
// A cached list of five animals over the fake table: query -> provider ->
// client dataset, with the key and the joined column marked in the query's
// afterOpen as the windows do. `log` collects the dataset's events by name.
#include "dataset_fake_table.h"

#include "platform/data/client_dataset.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace arven::test {

using namespace arven::data;

// Wraps a number as a qint64 QVariant, the form in which the fixture's rows hold their integers,
// so test values can be compared with them.
inline QVariant I(qint64 v) { return QVariant::fromValue<qint64>(v); }

class DataSetTest : public ::testing::Test {
protected:
    FakeTable table;
    // Each time conn opens, the factory builds a new FakeDriver over this fixture's table.
    Connection conn{[this](const ConnectionParams&) { return std::make_unique<FakeDriver>(table); }};
    Query q{&conn, QStringLiteral("Q_Animais")};
    Provider dsp{&q, QStringLiteral("dsp_Animais")};
    ClientDataSet cds{QStringLiteral("cds_Animais")};
    QStringList log;

    void SetUp() override
    {
        // Column order matters elsewhere: find(0, …) and tableValue treat column 0 as ID.
        table.columns = {
            {QStringLiteral("ID"), mapDeclaredType(QStringLiteral("NUMBER(10)"))},
            {QStringLiteral("NOME"), mapDeclaredType(QStringLiteral("VARCHAR2(40)"))},
            {QStringLiteral("IDADE"), mapDeclaredType(QStringLiteral("NUMBER(3)"))},
            {QStringLiteral("PESO"), mapDeclaredType(QStringLiteral("NUMBER(10,2)"))},
            {QStringLiteral("RACA"), mapDeclaredType(QStringLiteral("VARCHAR2(30)"))},  // joined
        };
        // anita has a null IDADE and a lowercase name, and D'AVILA has an apostrophe. The filter,
        // sort and locate tests rely on these.
        table.rows = {
            {I(1), "ANA", I(2), 310.5, "NELORE"},
            {I(2), "BIA", I(5), 402.25, "ANGUS"},
            {I(3), "D'AVILA", I(1), 280.0, "NELORE"},
            {I(4), "anita", QVariant(), 355.0, "GIR"},
            {I(5), "CAROL", I(3), 390.0, "ANGUS"},
        };
        conn.open();
        q.setSQL(QStringLiteral("SELECT A.ID, A.NOME, A.IDADE, A.PESO, R.DESCRICAO RACA FROM ANIMAL A, RACA R"));
        // Runs at each open. It marks ID as the key and sets raca's provider flags to 0, so the
        // joined column carries no flag.
        q.afterOpen = [](Query& dq) {
            SetFlagKey(dq, {QStringLiteral("ID")});
            SetFlagField(dq, {QStringLiteral("raca")}, 0);
        };
        dsp.setTableName(QStringLiteral("ARVEN_PEC.ANIMAL"));
        cds.setProvider(&dsp);
    }

    // Replaces any handlers set earlier. A test calls it after open when the open's own events
    // should stay out of the log.
    void recordEvents()
    {
        auto ev = [this](const char* name) { return [this, name](ClientDataSet&) { log << QLatin1String(name); }; };
        cds.beforeOpen = ev("BeforeOpen");
        cds.afterOpen = ev("AfterOpen");
        cds.beforeClose = ev("BeforeClose");
        cds.afterClose = ev("AfterClose");
        cds.beforeInsert = ev("BeforeInsert");
        cds.afterInsert = ev("AfterInsert");
        cds.onNewRecord = ev("OnNewRecord");
        cds.beforeEdit = ev("BeforeEdit");
        cds.afterEdit = ev("AfterEdit");
        cds.beforePost = ev("BeforePost");
        cds.afterPost = ev("AfterPost");
        cds.beforeCancel = ev("BeforeCancel");
        cds.afterCancel = ev("AfterCancel");
        cds.beforeDelete = ev("BeforeDelete");
        cds.afterDelete = ev("AfterDelete");
        cds.beforeScroll = ev("BeforeScroll");
        cds.afterScroll = ev("AfterScroll");
    }

    QVariant tableValue(qint64 id, const char* column) const
    {
        const auto hits = table.find(0, I(id));
        // "<absent>" stands in when no row has the ID, so a comparison fails visibly instead of
        // indexing past the rows.
        return hits.empty() ? QVariant(QStringLiteral("<absent>")) : table.rows[hits[0]][table.column(QLatin1String(column))];
    }

    QString name() { return cds.fieldByName(QStringLiteral("NOME")).asString(); }
};

}  // namespace arven::test
