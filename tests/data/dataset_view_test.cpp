// What a cached list shows and finds: the local filter, sorting, locate and
// lookup, packets, and the notifications bound views receive.
#include "dataset_fixture.h"

#include "platform/data/data_source.h"
#include "platform/data/local_filter.h"

namespace arven::test {
namespace {

// Reads NOME by row position through displayTextAt, so the result follows the current filter and
// sort order.
QStringList names(ClientDataSet& c)
{
    QStringList out;
    for (int r = 0; r < c.recordCount(); ++r) out << c.displayTextAt(r, c.fieldByName(QStringLiteral("NOME")).index());
    return out;
}

// text is the filter expression; shown lists the NOME texts expected, in list order.
struct FilterCase {
    const char* text;
    QStringList shown;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.text; }

class LocalFilter : public DataSetTest, public ::testing::WithParamInterface<FilterCase> {};

// Turning the filter off must bring back all five rows.
TEST_P(LocalFilter, ShowsTheMatchingRows)
{
    cds.open();
    cds.setFilter(QString::fromUtf8(GetParam().text));
    cds.setFiltered(true);
    EXPECT_EQ(names(cds), GetParam().shown);
    cds.setFiltered(false);
    EXPECT_EQ(cds.recordCount(), 5);
}

// LIKE is case-sensitive by default, so anita fails '%A%'. "IDADE = NULL" selects nulls as IS NULL
// does. A null IDADE matches neither <> 2 nor >= 3. Lowercase raca and quoted "NOME" both name
// fields. '5' matches the number 5. Names are built from the index because the expressions hold
// characters gtest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Expressions, LocalFilter,
    ::testing::Values(
        FilterCase{"NOME LIKE '%A%' ", {"ANA", "BIA", "D'AVILA", "CAROL"}},
        FilterCase{"NOME LIKE 'A%' ", {"ANA"}},
        FilterCase{"NOME LIKE '%A' ", {"ANA", "BIA", "D'AVILA"}},
        FilterCase{"NOME LIKE '_I_'", {"BIA"}},
        FilterCase{"NOME NOT LIKE '%A%'", {"anita"}},
        FilterCase{"NOME = 'D''AVILA' ", {"D'AVILA"}},
        FilterCase{"IDADE = 2", {"ANA"}},
        FilterCase{"IDADE >= 3", {"BIA", "CAROL"}},
        FilterCase{"IDADE <> 2", {"BIA", "D'AVILA", "CAROL"}},
        FilterCase{"IDADE < 3 OR NOME = 'CAROL'", {"ANA", "D'AVILA", "CAROL"}},
        FilterCase{"(IDADE < 3 OR IDADE > 4) AND PESO > 300", {"ANA", "BIA"}},
        FilterCase{"PESO = 402.25", {"BIA"}},
        FilterCase{"IDADE IS NULL", {"anita"}},
        FilterCase{"IDADE = NULL", {"anita"}},
        FilterCase{"NOT (IDADE IS NULL) AND raca = 'NELORE'", {"ANA", "D'AVILA"}},
        FilterCase{"UPPER(NOME) LIKE 'AN%'", {"ANA", "anita"}},
        FilterCase{"\"NOME\" = 'BIA'", {"BIA"}},
        FilterCase{"IDADE = '5'", {"BIA"}}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(DataSetTest, FilterErrorsAreRaisedWhenSwitchedOn)
{
    cds.open();
    // Each bad text is accepted by setFilter and only fails when filtering is switched on, and
    // that failure leaves all five rows visible. Filtering is switched off first in each pass so
    // the next text is set on an inactive filter.
    for (const char* bad : {"IDADE = ", "NOME LIKE 'A", "XPTO = 1", "IDADE = 'doze'", "IDADE == 1", "(IDADE = 1"}) {
        cds.setFiltered(false);
        cds.setFilter(QString::fromLatin1(bad));
        EXPECT_ANY_THROW(cds.setFiltered(true)) << bad;
        EXPECT_EQ(cds.recordCount(), 5) << bad;
    }
}

// With case ignored, 'AN%' matches anita. ANA posted as BETA leaves the filtered view, yet
// changeCount 1 shows the edit is still pending.
TEST_F(DataSetTest, FilterCanIgnoreCaseAndFollowsEdits)
{
    cds.open();
    cds.setFilterCaseInsensitive(true);
    cds.setFilter(QStringLiteral("NOME LIKE 'AN%'"));
    cds.setFiltered(true);
    EXPECT_EQ(names(cds), QStringList({"ANA", "anita"}));
    cds.edit();
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("BETA"));
    cds.post();  // no longer matches: leaves the view
    EXPECT_EQ(names(cds), QStringList({"anita"}));
    EXPECT_EQ(cds.changeCount(), 1);
}

// %AB_ can match from the middle (ABD). % matches an empty text. Without wildcards the whole text
// must match, so AB does not match ABC. With the third argument true, case is ignored for accented
// letters too.
TEST(LikeMatch, Wildcards)
{
    EXPECT_TRUE(likeMatch("ABCABD", "%AB_", false));
    EXPECT_TRUE(likeMatch("", "%", false));
    EXPECT_FALSE(likeMatch("ABC", "AB", false));
    EXPECT_TRUE(likeMatch("50%", "50%", false));
    EXPECT_TRUE(likeMatch("Ação", "AÇ%", true));
    EXPECT_FALSE(likeMatch("Ação", "AÇ%", false));
}

// RACA then PESO orders ANGUS (CAROL 390, BIA 402.25), then GIR, then NELORE (D'AVILA 280, ANA
// 310.5). The cursor stays on BIA, now at position 2. At PESO 100 BIA becomes the lightest ANGUS
// and moves to position 1. An empty name list restores table order, and an unknown field throws.
TEST_F(DataSetTest, SortsByFieldNamesAndKeepsTheCursorOnItsRow)
{
    cds.open();
    cds.locate(QStringLiteral("ID"), I(2));
    cds.setIndexFieldNames(QStringLiteral("RACA;PESO"));
    EXPECT_EQ(names(cds), QStringList({"CAROL", "BIA", "anita", "D'AVILA", "ANA"}));
    EXPECT_EQ(name(), "BIA");
    EXPECT_EQ(cds.recNo(), 2);
    cds.edit();
    cds.fieldByName(QStringLiteral("PESO")).setValue(100.0);
    cds.post();
    EXPECT_EQ(cds.recNo(), 1);  // the row moved with its new value
    cds.setIndexFieldNames(QStringLiteral("IDADE"));
    EXPECT_EQ(names(cds).first(), "anita");  // null first
    cds.setIndexFieldNames({});
    EXPECT_EQ(names(cds), QStringList({"ANA", "BIA", "D'AVILA", "anita", "CAROL"}));
    EXPECT_THROW(cds.setIndexFieldNames(QStringLiteral("XPTO")), EDatabaseError);
}

// Field names ignore case, and 3.0 finds the integer 3. Several fields are joined by ';' with a
// QVariantList of values. A locate that misses leaves the cursor where it was. loPartialKey
// matches a prefix, and "ANI" finds anita only with the case flag. lookup returns one value, or a
// list for several fields, without moving, and a null for a missing key.
TEST_F(DataSetTest, LocateAndLookup)
{
    cds.open();
    EXPECT_TRUE(cds.locate(QStringLiteral("id"), 3.0));  // any case, any numeric type
    EXPECT_EQ(name(), "D'AVILA");
    EXPECT_TRUE(cds.locate(QStringLiteral("RACA;IDADE"), QVariantList{"ANGUS", 3}));
    EXPECT_EQ(name(), "CAROL");
    EXPECT_FALSE(cds.locate(QStringLiteral("ID"), QStringLiteral("abc")));
    EXPECT_EQ(name(), "CAROL");
    EXPECT_TRUE(cds.locate(QStringLiteral("NOME"), QStringLiteral("ANI"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(name(), "anita");
    EXPECT_FALSE(cds.locate(QStringLiteral("NOME"), QStringLiteral("ANI"), loPartialKey));

    cds.first();
    EXPECT_EQ(cds.lookup(QStringLiteral("ID"), 5, QStringLiteral("NOME")), QVariant("CAROL"));
    EXPECT_EQ(cds.lookup(QStringLiteral("ID"), 5, QStringLiteral("NOME;IDADE")), QVariant(QVariantList{"CAROL", I(3)}));
    EXPECT_TRUE(cds.lookup(QStringLiteral("ID"), 77, QStringLiteral("NOME")).isNull());
    EXPECT_EQ(cds.recNo(), 1);  // lookup does not move
}

// The index built by the first locate is kept in step. After ID 2 becomes 20, only 20 is found. An
// appended 7 is found, then not after it is deleted. cancelUpdates undoes every pending change, so
// 2 is back and 20 is gone. Under IDADE > 2 only BIA and CAROL are visible, so ID 1 is not found
// and CAROL is recNo 2.
TEST_F(DataSetTest, LocateIndexFollowsEditsInsertsDeletesAndTheFilter)
{
    cds.open();
    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), I(2)));  // builds the index
    cds.edit();
    cds.fieldByName(QStringLiteral("ID")).setValue(I(20));
    cds.post();
    EXPECT_FALSE(cds.locate(QStringLiteral("ID"), I(2)));
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), I(20)));
    cds.append();
    cds.fieldByName(QStringLiteral("ID")).setValue(I(7));
    cds.post();
    cds.first();
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), I(7)));
    cds.deleteRecord();
    EXPECT_FALSE(cds.locate(QStringLiteral("ID"), I(7)));
    cds.cancelUpdates();
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), I(2)));
    EXPECT_FALSE(cds.locate(QStringLiteral("ID"), I(20)));
    cds.setFilter(QStringLiteral("IDADE > 2"));
    cds.setFiltered(true);
    EXPECT_FALSE(cds.locate(QStringLiteral("ID"), I(1)));  // filtered out
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), I(5)));
    EXPECT_EQ(cds.recNo(), 2);
}

// Packets of 2: open reads two rows. The second next() crosses the end and brings two more, so the
// count is 4 at recNo 3. getNextPacket then brings the last row (1), then nothing (0). After each
// reopen, locate and last() fetch as far as they need.
TEST_F(DataSetTest, PacketsFetchAsNavigationNeedsThem)
{
    cds.setPacketRecords(2);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_FALSE(cds.allFetched());
    cds.next();
    cds.next();  // past the packet: the next one comes
    EXPECT_EQ(cds.recNo(), 3);
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_EQ(cds.getNextPacket(), 1);
    EXPECT_EQ(cds.getNextPacket(), 0);
    EXPECT_TRUE(cds.allFetched());
    cds.close();
    cds.open();
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), I(5)));  // fetches what it needs
    cds.close();
    cds.open();
    cds.last();
    EXPECT_EQ(cds.recNo(), 5);
    EXPECT_TRUE(cds.eof());
}

// --------------------------------------------------------- data source ---

class Bound : public DataSetTest {
protected:
    // Subscribing after the base SetUp keeps setup out of the log. The names are indexed by the
    // DataEvent value, so their order must follow the enum. Events for a single field get ":FIELD"
    // appended.
    void SetUp() override
    {
        DataSetTest::SetUp();
        ds.subscribe([this](DataEvent e, const DataSetField* f) {
            static const char* const n[] = {"DataSetChanged", "RecordChanged", "DataSetScrolled", "StateChanged",
                                            "LayoutChanged"};
            events << QString::fromLatin1(n[static_cast<int>(e)]) + (f ? ":" + f->fieldName() : QString());
        });
        events.clear();
    }
    // Constructed after the base class's members, so cds exists when the source binds to it.
    DataSource ds{&cds, QStringLiteral("ds_Animais")};
    QStringList events;
};

// Setting a field through the source while browsing starts an edit by itself. Views hear the state
// change before the field's record change. Close sends StateChanged, then LayoutChanged.
TEST_F(Bound, ViewsHearOfOpenScrollEditAndClose)
{
    cds.open();
    EXPECT_TRUE(events.contains("LayoutChanged"));
    events.clear();
    cds.next();
    EXPECT_EQ(events, QStringList({"DataSetScrolled"}));
    events.clear();
    ds.setFieldValue(cds.fieldByName(QStringLiteral("NOME")), QStringLiteral("X"));  // auto edit
    EXPECT_EQ(events, QStringList({"StateChanged", "RecordChanged:NOME"}));
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    events.clear();
    cds.close();
    EXPECT_EQ(events, QStringList({"StateChanged", "LayoutChanged"}));
}

// disableControls is counted, so two calls need two enableControls. Until the last one, the
// scrolls and the edit send nothing, and the final enable sends one StateChanged and one
// DataSetChanged in their place.
TEST_F(Bound, DisabledControlsHearOnceWhenEnabled)
{
    cds.open();
    events.clear();
    cds.disableControls();
    cds.disableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    for (int i = 0; i < 3; ++i) cds.next();
    cds.edit();
    cds.enableControls();
    EXPECT_TRUE(events.isEmpty());
    cds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(events, QStringList({"StateChanged", "DataSetChanged"}));
}

// With auto edit off, setting a field through the source while browsing throws instead of starting
// an edit.
TEST_F(Bound, NoAutoEditMeansNoEdit)
{
    cds.open();
    ds.setAutoEdit(false);
    EXPECT_THROW(ds.setFieldValue(cds.fieldByName(QStringLiteral("NOME")), QStringLiteral("X")), EDatabaseError);
    EXPECT_EQ(cds.state(), DataSetState::Browse);
}

// Builds its own table and query, outside the fixture. SetFlagKey matches exact case, so "id"
// misses ID, and ID ends with the defaults minus pfInWhere. Nome gains pfInKey. X loses pfInWhere.
// SetFlagField matched "x" to X, set its flags to 0 and cleared required, while "absent" caused no
// error.
TEST(ProviderFlagHelpers, KeyAndExcludedFields)
{
    FakeTable t;
    t.columns = {{QStringLiteral("ID"), {}}, {QStringLiteral("Nome"), {}}, {QStringLiteral("X"), {}}};
    t.rows = {{I(1), "a", "b"}};
    Connection c([&t](const ConnectionParams&) { return std::make_unique<FakeDriver>(t); });
    c.open();
    Query qq(&c);
    qq.setSQL(QStringLiteral("SELECT ID, \"Nome\", X FROM T"));
    qq.open();
    qq.fieldByName(QStringLiteral("X")).setRequired(true);
    qq.fieldByName(QStringLiteral("X")).setProviderFlags(pfInUpdate | pfHidden | pfInWhere);
    SetFlagKey(qq, {QStringLiteral("id"), QStringLiteral("Nome")});  // exact case only
    EXPECT_EQ(qq.fieldByName(QStringLiteral("ID")).providerFlags(), kDefaultProviderFlags & ~ProviderFlags(pfInWhere));
    EXPECT_EQ(qq.fieldByName(QStringLiteral("Nome")).providerFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(qq.fieldByName(QStringLiteral("X")).providerFlags(), pfInUpdate | pfHidden);
    SetFlagField(qq, {QStringLiteral("x"), QStringLiteral("absent")}, 0);
    EXPECT_EQ(qq.fieldByName(QStringLiteral("X")).providerFlags(), 0u);
    EXPECT_FALSE(qq.fieldByName(QStringLiteral("X")).required());
}

}  // namespace
}  // namespace arven::test
