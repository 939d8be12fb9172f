// The demo plant's label layouts print whole labels: every placeholder of the
// text layout is filled at each resolution, the UTF-16 product name decoded;
// and the preview draws them whole, with the layout's graphics.
#include "labels/layout_graphics.h"
#include "labels/zpl_layout.h"
#include "labels/port_output.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/environment.h"
#include "platform/server/demo_plant.h"
#include "platform/server/login_admin.h"
#include "library/session_bootstrap.h"
#include "port_capture.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/test_logins.h"
#include "tests/ui/ui_test_support.h"

#include <QTemporaryDir>

using namespace arven;
using namespace arven::labels;
using namespace arven::labels_testing;

namespace {

// Installed as the process environment in each test, so the label code sees the workstation this
// test chooses: only the variable ClientName answers, with clientName, every other variable reads
// empty, and the computer name is fixed.
class Station final : public os::Environment {
public:
    QString variable(const QString& name) const override
    {
        return name == QLatin1String("ClientName") ? clientName : QString();
    }
    QString computerName() const override { return QStringLiteral("SEM-ESTACAO"); }
    // Starts empty; a test sets it before composing or printing to pick the station whose printer
    // resolution applies, as the BALANCA02 case at 300 dpi shows.
    QString clientName;
};

}  // namespace

// A demo plant, the connection module logged in on company 1, and the
// parameters of its first finished carcass.
class DemoLabels : public ::testing::Test {
protected:
    // Called both when the suite builds the plant and in each SetUp for its credentials, so both
    // calls must see the same options: the fixed date and the password map decide what
    // demoCredentials hands back for logging in.
    static server::DemoOptions demoOptions()
    {
        server::DemoOptions o;
        o.today = QDate(2024, 12, 13);
        o.hashCost = server::HashCost::Minimal;
        // The copies are logged in to long after the plant was made: its
        // passwords are the tests' own, not the random ones of a demo.
        for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)
            o.passwords[QString::fromLatin1(l.username)] = QString::fromLatin1(l.password);
        // The role key gets a fixed password too, so plant.rolePassword in SetUp matches what the
        // plant was made with.
        o.passwords[QString::fromLatin1(server::kDemoRoleKey)] = QStringLiteral("demo-role-pass-1");
        return o;
    }
    // The demo plant is built once for the suite through the lambda; every test then works on its
    // own copy, so one test's changes never reach the next.
    static void SetUpTestSuite()
    {
        ui::ensureApplication();
        plant_ = new testing_backend::PlantCopies(QStringLiteral("DemoLabels"), [](const QString& database) {
            server::createDemoDatabase(database, demoOptions());
        });
    }
    static void TearDownTestSuite()
    {
        delete plant_;
        plant_ = nullptr;
    }
    void SetUp() override
    {
        // Without a backend for plant copies the test is skipped with the reason, before any copy
        // or connection is made.
        if (!testing_backend::PlantCopies::available()) GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        const QString file = plant_->copy(dir.path());
        const server::DemoPlant plant = server::demoCredentials(demoOptions());

        // setEnvironment returns the environment it replaces; TearDown puts it back after the
        // library is deleted.
        previousEnv = os::setEnvironment(&station);
        Global_Library = new TGlobal_Library;
        // Logs in with the first demo login on company 1, passing an address without credentials
        // in it.
        library::openConnectionModule(*Global_Library,
                                      {server::addressWithoutCredentials(file), plant.logins.front().username,
                                       plant.logins.front().password, QStringLiteral("1")},
                                      plant.rolePassword, {});
        data::Connection& c = Global_Library->DBXConnection;

        data::Query carcass(&c);
        // The first carcass by ID whose final origin is filled; such a carcass is what the six
        // labels are printed for.
        carcass.setSQL(QStringLiteral("SELECT CRACHA, DATA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1 "
                                      "AND PROCEDENCIA_FINAL IS NOT NULL ORDER BY ID_REGISTRO_ABATE"));
        carcass.open();
        // A plant with no finished carcass stops the test here, before field() is read on an empty
        // result.
        ASSERT_FALSE(carcass.eof());
        // The three label parameters carry the carcass's own slaughter date and badge, with the
        // company as the float 1.0.
        params.Add({QStringLiteral("DATA_ABATE"), carcass.field(1).value(), data::FieldType::DateTime});
        params.Add({QStringLiteral("EMPRESA"), 1.0, data::FieldType::Float});
        params.Add({QStringLiteral("CRACHA"), carcass.field(0).value(), data::FieldType::String});
        // Kept as UTF-8 bytes so it can be searched for in the captured port bytes.
        cracha = carcass.field(0).asString().toUtf8();
    }
    void TearDown() override
    {
        delete Global_Library;
        Global_Library = nullptr;
        os::setEnvironment(previousEnv);
        // The null check covers a suite whose setup never built the plant.
        if (plant_) plant_->drop();
    }

    QTemporaryDir dir;
    Station station;
    const os::Environment* previousEnv = nullptr;
    TParametrosEtiquetaList params;
    QByteArray cracha;
    // Shared by every test of the suite; it lives from SetUpTestSuite to TearDownTestSuite.
    static inline testing_backend::PlantCopies* plant_ = nullptr;
};

TEST_F(DemoLabels, TextLayoutPrintsSixLabelsPerCarcassAtEachResolution)
{
    const struct {
        const char* station;
        const char* bigFont;
    } cases[] = {{"BALANCA01", "^A0N,50,50"}, {"BALANCA02", "^A0N,74,74"}, {"ETIQ-CAMARA", "^A0N,148,148"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.station);
        station.clientName = QString::fromLatin1(k.station);
        // A fresh capture for each case, so ports holds only this case's writes.
        CapturePorts ports;
        // Printing to LPT1 must write one port job per label, six for the carcass.
        EXPECT_TRUE(ImprimirEtiquetaZPL(params, QStringLiteral("LPT1"), {}, nullptr, 1));
        ASSERT_EQ(ports.ports.size(), 6);
        // The preview composes the very bytes the port got.
        const labels::ComposedLabels composed = labels::composeZplLabels(params, {}, 1);
        ASSERT_EQ(composed.texts.size(), 6);
        // Each composed text, wrapped for LPT1 by portBytes, must equal the captured job at the
        // same position, so preview and print cannot drift apart.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(labels::portBytes(composed.texts[i], QStringLiteral("LPT1")), ports.ports[i].bytes);
        for (const CapturedPort& p : ports.ports) {
            // ^CI28 selects UTF-8 in ZPL, which the multi-byte product name below needs.
            EXPECT_TRUE(p.bytes.startsWith("^XA^CI28\n"));
            EXPECT_TRUE(p.bytes.endsWith("^XZ\n\r\n"));
            // Any "<<" left over means a placeholder was not filled.
            EXPECT_FALSE(p.bytes.contains("<<")) << p.bytes.constData();
            EXPECT_TRUE(p.bytes.contains(k.bigFont));
            EXPECT_TRUE(p.bytes.contains("^FD" + cracha + "^FS"));
            // The product name reaches the port as UTF-8, with its accented and CJK characters
            // intact.
            EXPECT_TRUE(p.bytes.contains(QStringLiteral("^FDCARCAÇA BOVINA 牛肉^FS").toUtf8()));
        }
    }
}

TEST_F(DemoLabels, PreviewDrawsEveryResolutionWithoutUnknownCommandsOrMarkingTheLayout)
{
    // The layout's graphics are loaded into this store in the order asserted, so the renderer can
    // resolve the layout's references to them.
    ZplObjectStore printer;
    EXPECT_EQ(loadLayoutGraphics(printer, 1), (QStringList{QStringLiteral("LOGOARV.GRF"), QStringLiteral("SIFUE.GRF"),
                                                           QStringLiteral("SIFCHN.GRF")}));
    for (const char* code : {"1", "2", "3"}) {
        SCOPED_TRACE(code);
        // An explicit resolution code overrides the station's own.
        const labels::ComposedLabels composed = labels::composeZplLabels(params, {}, 1, QString::fromLatin1(code));
        ASSERT_EQ(composed.texts.size(), 6);
        EXPECT_EQ(composed.dpi, labels::dpiForResolutionCode(QString::fromLatin1(code)));
        for (const QString& text : composed.texts) {
            // Rendered against the store loaded above; an unknown command or a reported problem on
            // any page fails the case.
            const ZplLabelImage page = renderZpl(text.toUtf8(), composed.dpi, &printer);
            ASSERT_FALSE(page.image.isNull());
            EXPECT_EQ(page.unknownCommands, QStringList());
            EXPECT_EQ(page.problems, QStringList());
        }
    }
    // The workstation's own code when none is given: BALANCA02 prints at 300 dpi.
    station.clientName = QStringLiteral("BALANCA02");
    const labels::ComposedLabels own = labels::composeZplLabels(params, {}, 1);
    EXPECT_EQ(own.dpi, 300);
    // The query form takes the parameters of a prepared query, as the printing's does.
    data::Query carcass(&Global_Library->DBXConnection);
    // Each bind variable must be set for the query to be complete; the statement is only a carrier
    // for the parameters.
    carcass.setSQL(QStringLiteral("SELECT 1 FROM DUAL WHERE :DATA_ABATE IS NOT NULL AND :EMPRESA = 1 AND :CRACHA IS NOT NULL"));
    for (const char* name : {"DATA_ABATE", "EMPRESA", "CRACHA"}) {
        const TParametrosEtiqueta* p = params.GetParam(QString::fromLatin1(name));
        // The data type is set before the value, copied from the matching label parameter.
        carcass.paramByName(p->nome).setDataType(p->tipoDados);
        carcass.paramByName(p->nome).setValue(p->valor);
    }
    // The query form must compose the same six texts as the parameter list form did for BALANCA02.
    EXPECT_EQ(labels::composeZplLabels(carcass, {}, 1).texts, own.texts);
    data::Query stamp(&Global_Library->DBXConnection);
    stamp.setSQL(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"));
    stamp.open();
    // Composing and previewing leave layout 1's last-use stamp null.
    EXPECT_TRUE(stamp.field(0).isNull());
}
