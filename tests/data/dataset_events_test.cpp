// The order of a cached list's events and the state each action leaves,
// which the windows' handlers depend on.
#include "dataset_fixture.h"

namespace arven::test {
namespace {

// One case of the parameterized event-order suite. The name labels the generated test and its
// failure output. The action runs against a list that is already open. Expected is the whole
// sequence of event names the action must leave in the fixture's log, compared in order, with
// nothing extra allowed.
struct EventCase {
    const char* name;
    std::function<void(ClientDataSet&)> action;
    QStringList expected;
};

// gtest finds this overload by argument lookup, so a failing case prints only its name and not the
// raw bytes of a struct that holds a std::function.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a fresh fixture, so every action starts on the first of the five rows, in Browse
// state, with nothing pending.
class EventOrder : public DataSetTest, public ::testing::WithParamInterface<EventCase> {};

// The list is opened before recordEvents, so the open's own BeforeOpen, AfterOpen and AfterScroll
// stay out of the log and only the action's events are compared.
TEST_P(EventOrder, FiresInTheOldOrder)
{
    cds.open();
    recordEvents();
    GetParam().action(cds);
    EXPECT_EQ(log, GetParam().expected);
}

// Writes a Latin-1 text into NOME. The list must already be in Edit or Insert, because setting a
// field while browsing raises EDatabaseError.
void setName(ClientDataSet& c, const char* v) { c.fieldByName(QStringLiteral("NOME")).setValue(QString::fromLatin1(v)); }

// Cases worth noting: ScrollPastTheEnd expects two full scroll pairs, so next() on the last row
// still fires both events. Insert fires BeforeScroll before OnNewRecord. An edit left by next()
// posts when it was modified and cancels when it was not, both before the scroll. Leaving an
// untouched inserted row cancels it. A locate that misses fires BeforeScroll but no AfterScroll.
INSTANTIATE_TEST_SUITE_P(
    Actions, EventOrder,
    ::testing::Values(
        EventCase{"Scroll", [](ClientDataSet& c) { c.next(); }, {"BeforeScroll", "AfterScroll"}},
        EventCase{"ScrollPastTheEnd", [](ClientDataSet& c) { c.last(); c.next(); },
                  {"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll"}},
        EventCase{"Insert", [](ClientDataSet& c) { c.insert(); },
                  {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        EventCase{"EditPost", [](ClientDataSet& c) { c.edit(); setName(c, "X"); c.post(); },
                  {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
        EventCase{"EditCancel", [](ClientDataSet& c) { c.edit(); setName(c, "X"); c.cancel(); },
                  {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        EventCase{"Delete", [](ClientDataSet& c) { c.deleteRecord(); },
                  {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        EventCase{"LeaveModifiedEditByNext", [](ClientDataSet& c) { c.edit(); setName(c, "X"); c.next(); },
                  {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        EventCase{"LeaveUnmodifiedEditByNext", [](ClientDataSet& c) { c.edit(); c.next(); },
                  {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        EventCase{"LeaveInsertedRowUntouched", [](ClientDataSet& c) { c.insert(); c.first(); },
                  {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
                   "AfterCancel", "BeforeScroll", "AfterScroll"}},
        EventCase{"LocateFound", [](ClientDataSet& c) { c.locate(QStringLiteral("ID"), 4); },
                  {"BeforeScroll", "AfterScroll"}},
        EventCase{"LocateMissing", [](ClientDataSet& c) { c.locate(QStringLiteral("ID"), 99); }, {"BeforeScroll"}},
        EventCase{"Close", [](ClientDataSet& c) { c.close(); }, {"BeforeClose", "AfterClose"}}),
    [](const ::testing::TestParamInfo<EventCase>& i) { return std::string(i.param.name); });

// With rows present, open ends with an AfterScroll onto the first row. The second open reads the
// table after its rows were cleared, finds none, and fires no AfterScroll, leaving the list empty.
TEST_F(DataSetTest, OpenFiresAfterScrollOnlyWhenRowsCame)
{
    recordEvents();
    cds.open();
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    cds.close();
    table.rows.clear();
    log.clear();
    cds.open();
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(cds.isEmpty());
}

// A beforePost that throws EAbort refuses the post. The list stays in Edit with the typed value,
// the old value is still the stored ANA, and no change is queued (changeCount 0).
TEST_F(DataSetTest, RefusedPostStaysInEditWithTheNewValues)
{
    cds.open();
    cds.beforePost = [](ClientDataSet&) { throw EAbort(); };
    cds.edit();
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("NOVA"));
    EXPECT_THROW(cds.post(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(name(), "NOVA");
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).oldValue(), QVariant("ANA"));
    EXPECT_EQ(cds.changeCount(), 0);

    // Leaving the row tries the post again; refused, the cursor stays put.
    EXPECT_THROW(cds.next(), EAbort);
    // recNo is still 1: the implicit post was refused before the cursor could move on to BIA.
    EXPECT_EQ(cds.recNo(), 1);
    EXPECT_EQ(cds.state(), DataSetState::Edit);

    // Cancel drops the refused edit, and the field shows the old value ANA again.
    cds.cancel();
    EXPECT_EQ(name(), "ANA");
}

// Each before-event that throws stops its action completely. After three refusals the list is
// still browsing all five rows with no pending change.
TEST_F(DataSetTest, RefusedBeforeEventsStopTheirAction)
{
    cds.open();
    cds.beforeInsert = [](ClientDataSet&) { throw EAbort(); };
    cds.beforeDelete = [](ClientDataSet&) { throw EAbort(); };
    cds.beforeEdit = [](ClientDataSet&) { throw EAbort(); };
    EXPECT_THROW(cds.insert(), EAbort);
    EXPECT_THROW(cds.deleteRecord(), EAbort);
    EXPECT_THROW(cds.edit(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.recordCount(), 5);
    EXPECT_EQ(cds.changeCount(), 0);
}

// fieldByName finds IDADE from "idade", so lookup ignores case. In Edit the text "7" is converted
// to 7; "sete" raises EConvertError and leaves 7 in place. PESO, declared NUMBER(10,2) in the
// fixture, stores the integer 300 as a double.
TEST_F(DataSetTest, FieldsNeedEditOrInsertAndConvertOrRefuse)
{
    cds.open();
    DataSetField& idade = cds.fieldByName(QStringLiteral("idade"));
    EXPECT_THROW(idade.setValue(3), EDatabaseError);
    cds.edit();
    idade.setValue(QStringLiteral("7"));
    EXPECT_EQ(idade.value(), I(7));
    EXPECT_THROW(idade.setValue(QStringLiteral("sete")), EConvertError);
    EXPECT_EQ(idade.value(), I(7));
    cds.fieldByName(QStringLiteral("PESO")).setValue(I(300));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).value().typeId(), QMetaType::Double);
}

TEST_F(DataSetTest, FieldTextsAndRequired)
{
    // Set before open, so the list reads 1/3 from the table. Both texts then show it to 15
    // significant digits.
    table.rows[0][3] = 1.0 / 3.0;
    cds.open();
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).asString(), "0.333333333333333");
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).displayText(), "0.333333333333333");
    EXPECT_EQ(cds.fieldByName(QStringLiteral("IDADE")).asInteger(), 2);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).size(), 40);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("IDADE")).dataType(), FieldType::Smallint);
    // last() then prior() lands on row 4, anita, whose IDADE is null. A null field's text is
    // empty.
    cds.last();
    cds.prior();
    EXPECT_TRUE(cds.fieldByName(QStringLiteral("IDADE")).isNull());
    EXPECT_EQ(cds.fieldByName(QStringLiteral("IDADE")).asString(), "");

    // Required is switched on after open and checked at the next post. The post fails with the
    // quoted message and leaves the list in Edit.
    cds.fieldByName(QStringLiteral("IDADE")).setRequired(true);
    cds.edit();
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("X"));
    try {
        cds.post();
        FAIL() << "posted a null required field";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Field 'IDADE' must have a value");
    }
    EXPECT_EQ(cds.state(), DataSetState::Edit);
}

// onValidate sees the value before it is stored and refuses it by throwing. onChange fires only
// for a value that was stored, so seen holds ZÉ and not the refused empty string.
TEST_F(DataSetTest, ValidateRefusesAndChangeFollows)
{
    cds.open();
    QStringList seen;
    DataSetField& nome = cds.fieldByName(QStringLiteral("NOME"));
    nome.onValidate = [&](DataSetField&, const QVariant& v) {
        if (v.toString().isEmpty()) throw EDatabaseError(QStringLiteral("vazio"));
    };
    nome.onChange = [&](DataSetField& f) { seen << f.asString(); };
    cds.edit();
    EXPECT_THROW(nome.setValue(QString()), EDatabaseError);
    nome.setValue(QStringLiteral("ZÉ"));
    EXPECT_EQ(seen, QStringList({"ZÉ"}));
    EXPECT_EQ(nome.value(), QVariant("ZÉ"));
}

// After next() the cursor is on BIA, row 2. insert places the new row at that position: recNo
// stays 2, the count becomes 6, and the old value is null because nothing was stored. Cancel
// removes the row and lands back on BIA. append adds at the end, so the posted row is recNo 6 with
// status Inserted and is still last after first() and last().
TEST_F(DataSetTest, InsertPlacesTheRowAndCancelRemovesIt)
{
    cds.open();
    cds.next();
    cds.insert();
    EXPECT_EQ(cds.recNo(), 2);
    EXPECT_EQ(cds.recordCount(), 6);
    EXPECT_TRUE(cds.fieldByName(QStringLiteral("NOME")).oldValue().isNull());
    cds.cancel();
    EXPECT_EQ(cds.recordCount(), 5);
    EXPECT_EQ(name(), "BIA");

    cds.append();
    cds.fieldByName(QStringLiteral("ID")).setValue(6);
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("NOVA"));
    cds.post();
    EXPECT_EQ(cds.recNo(), 6);
    EXPECT_EQ(cds.updateStatus(), UpdateStatus::Inserted);
    cds.first();
    cds.last();
    EXPECT_EQ(name(), "NOVA");
}

// Open leaves bof true, and prior() from row 1 stays at 1. last() sets eof at once, while next()
// sets it only when called from the last row. That is why the loop counts all five rows.
TEST_F(DataSetTest, NavigationEnds)
{
    cds.open();
    EXPECT_TRUE(cds.bof());
    EXPECT_FALSE(cds.eof());
    cds.prior();
    EXPECT_EQ(cds.recNo(), 1);
    cds.last();
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.recNo(), 5);
    cds.setRecNo(3);
    EXPECT_EQ(name(), "D'AVILA");
    EXPECT_FALSE(cds.eof());
    int n = 0;
    for (cds.first(); !cds.eof(); cds.next()) ++n;
    EXPECT_EQ(n, 5);
}

}  // namespace
}  // namespace arven::test
