// The meter, Events, Alarms and Contacts pages against the real engine stand-in over loopback,
// the way the main window passes the link's reports on.
#include "console/statusbaricons.h"
#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "listctrl/listctrlext.h"
#include "pages/alarmspage.h"
#include "pages/contactspage.h"
#include "pages/controlhost.h"
#include "pages/eventspage.h"
#include "pages/meterpage.h"
#include "pages/monitoringpages.h"
#include "pages/thresholddlg.h"
#include "pages/variablespage.h"
#include "platform/profile/profilefile.h"
#include "shell/consolesettings.h"
#include "shell/dialogcontrols.h"
#include "shell/sessionstate.h"
#include "tests/console/docimages.h"
#include "tests/support/qtprinters.h"
#include "tests/support/standinengine.h"
#include "tests/support/waitfor.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using gwtest::waitFor;

namespace {

// Utility failure at second 40 for 20 s, and High UPS Temperature forced from second 60,
// twenty times faster than real time.
const QByteArray kIni = R"([Application]
Port=0
[Simulation]
Scenario=fail 40 20; event 60 3 0
ClockSpeed=20
ShutdownAfter=600
[Contacts]
PrimaryName=Dana Whitfield
PrimaryTelephone=555-0142
SecondaryEmail=lee.okafor@example.com
)";

// Writes the engine settings into a temporary directory, starts the engine process with them, and
// connects an EngineConnection to the port it reports. eventsChanged and contactsChanged are
// passed to the current page. SetUp waits for eight entries in the event table, so every test
// starts with the engine's events known. engineSettings is virtual, so a subclass can append
// sections before the engine starts.
class LivePages : public ::testing::Test {
protected:
    virtual QByteArray engineSettings() const { return kIni; }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session().socketMode = 1;
        session().engineLevel = 2;
        QFile ini(dir.filePath("gwserver.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(engineSettings());
        ini.close();
        const quint16 port = gwtest::startStandInEngine(
            gwserver, GWSERVER_PATH, dir.filePath("gwserver.ini"), dir.filePath("gwserver.log"));
        // A port of 0 means the engine did not start.
        ASSERT_NE(port, 0);
        EngineConnection::Timing timing;
        timing.keepAlivePeriodMs = 3600 * 1000;
        link = std::make_unique<EngineConnection>(model, settings, timing);
        // As the main window passes them on to its current page.
        QObject::connect(
            link.get(), &EngineConnection::eventsChanged,
            [this](const EventChanges& c) { MonitoringPages::eventsChanged(page, c); });
        QObject::connect(link.get(), &EngineConnection::contactsChanged,
                         [this] { MonitoringPages::contactsChanged(page, model.contacts); });
        frame.resize(662, 402);
        ASSERT_TRUE(link->connectTo("127.0.0.1", port));
        ASSERT_TRUE(waitFor([&] { return link->events().table().count() == 8; }));
    }
    void TearDown() override
    {
        // The page is deleted before the link it was created over, and the engine process is
        // killed and waited on for up to 5 s.
        delete page;
        link.reset();
        gwserver.kill();
        gwserver.waitForFinished(5000);
    }
    // Replaces the current page with a new one for tab, so reports reach only the page being
    // shown.
    void show(int tab)
    {
        delete page;
        page = MonitoringPages::create(tab, *link, &frame);
        frame.show();
        page->show();
    }
    // The list is found by control id 1000 in whichever page is current.
    CListCtrlExt* list() const { return controlById<CListCtrlExt>(page, 1000); }
    bool rowShows(int row, int column, const QString& text, int image) const
    {
        // Copies the rows once and checks the bound first, so it can be polled before the list has
        // that many rows.
        const QList<CListRow> rows = list()->contents().rows;
        return row < rows.size() && rows[row].text(column) == text && rows[row].image == image;
    }
    bool newAlarmIconShown() const
    {
        // Only the newAlarms fact is used; the other arguments stay fixed.
        return statusBarFacts(false, 1, 1, 1, model.status, model.batteryRanges, "ups").newAlarms;
    }

    QTemporaryDir dir;
    QProcess gwserver;
    ConsoleSettings settings{dir.filePath("gwclient.ini")};
    UpsDataModel model;
    std::unique_ptr<EngineConnection> link;
    QWidget frame;
    QWidget* page = nullptr;
};

// A host whose choices do nothing, for meter pages that are only looked at.
class NoMeterHost : public MeterPageHost {
    void meterTypeChosen(int) override {}
    void summaryLayoutChosen() override {}
    void thresholdsChosen(MeterPageIds::Target) override {}
};

// Reads a numeric property of a gauge through its dispatch interface, returning -1 when either the
// call or the conversion to a double fails. None of the tested values is -1.
double gaugeProperty(CControlHost* gauge, com::DispId id)
{
    com::Variant v;
    double number = -1;
    if (gauge->Dispatch()->Invoke(id, com::InvokeKind::PropertyGet, {}, &v, nullptr) != com::S_OK ||
        v.toR8(number) != com::S_OK)
        return -1;
    return number;
}

TEST_F(LivePages, BatteryGaugeTakesItsZonesAndFallsDuringTheFailure)
{
    // The class registry path is set before the meter page creates its gauges.
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    // The engine's default layout shows the battery capacity (9) on the third meter.
    ASSERT_TRUE(waitFor([&] { return model.meters[2].variable == 9; }));
    NoMeterHost host;
    delete page;
    CMeterPage* meters = CMeterPage::create(CMeterPage::Kind::Horizontal, model, host, &frame);
    page = meters;
    // The page updates only when told: each changed variable of modelChanged goes to
    // OnVariableChanged, and using meters as the context ends the connection with the page.
    QObject::connect(link.get(), &EngineConnection::modelChanged, meters,
                     [meters](const ModelChanges& c) {
                         for (const int variable : c.variables)
                             meters->OnVariableChanged(variable);
                     });
    frame.show();
    page->show();
    CControlHost* battery = meters->gauge(2);
    ASSERT_TRUE(waitFor([&] { return gaugeProperty(battery, 90) == 20; }))
        << "the danger zone ends at 20 %";
    EXPECT_EQ(gaugeProperty(battery, 68), 50) << "normal from 50 %";
    EXPECT_EQ(gaugeProperty(battery, 131), 100);
    // The failure starts at second 40 of the scenario; at twenty times speed that is about 2 s of
    // wall time, well within the 20000 ms wait.
    EXPECT_TRUE(waitFor([&] { return gaugeProperty(battery, 174) < 100; }, 20000))
        << "the battery runs down while the utility has failed";
}

TEST_F(LivePages, EveryMeterTypeAndTheVariablesPageShowTheEngine)
{
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    // Waits until meter 0 shows variable 0 and the first text row has been set.
    ASSERT_TRUE(waitFor([&] { return model.meters[0].variable == 0 && model.textRows[0] >= 0; }));
    NoMeterHost host;
    frame.show();
    const std::pair<CMeterPage::Kind, const char*> kinds[] = {
        {CMeterPage::Kind::Vertical, "meter-page-vertical.png"},
        {CMeterPage::Kind::Horizontal, "meter-page-horizontal.png"},
        {CMeterPage::Kind::Analog, "meter-page-analog.png"}};
    // Each kind gets a fresh page, and the old one is deleted first so that only one page is
    // shown.
    for (const auto& [kind, picture] : kinds) {
        delete page;
        CMeterPage* meters = CMeterPage::create(kind, model, host, &frame);
        page = meters;
        page->show();
        // Each page asks for the meters' ranges again; the first meter is drawn with them.
        ASSERT_TRUE(waitFor([&] {
            meters->OnVariableChanged(0);
            return gaugeProperty(meters->gauge(0), 132) == 160 &&
                   gaugeProperty(meters->gauge(0), 174) > 200;
        })) << picture;
        // The input voltage's five zones as the engine decides them: danger at both ends,
        // caution from 196 V to 264 V, normal from 207 V to 253 V on top.
        const std::pair<com::DispId, double> zones[] = {{89, 160}, {90, 280}, {43, 196},
                                                        {44, 264}, {68, 207}, {69, 253}};
        for (const auto& [id, bound] : zones)
            EXPECT_EQ(gaugeProperty(meters->gauge(0), id), bound) << picture << " " << id;
        // Label 1021 carries the name of the variable on the first text row.
        EXPECT_EQ(controlById<QLabel>(page, 1021)->text(),
                  model.variables()[model.textRows[0]].name);
        saveDocImage(&frame, picture);
    }
    delete page;
    // The variables page reads the model directly, and its first row heads the input variables.
    auto* variables = new CVariablesPage(model, &frame);
    page = variables;
    page->show();
    const QList<CListRow> rows = variables->list()->contents().rows;
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].text(1), "Input Variables");
    saveDocImage(&frame, "variables-page.png");
}

// An engine that lets every console change its settings.
class LiveThresholds : public LivePages {
protected:
    // Appends a Security section that turns login security off, so the engine accepts the
    // threshold dialog's changes.
    QByteArray engineSettings() const override { return kIni + "[Security]\nLoginSecurity=0\n"; }
};

TEST_F(LiveThresholds, NewThresholdsTurnTheRowsLightRed)
{
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    // The first text row shows the output voltage, within its normal zone.
    constexpr int kOutputVoltage = 5;
    ASSERT_TRUE(waitFor([&] {
        return model.textRows[0] == kOutputVoltage && model.variables()[kOutputVoltage].state == 3;
    }));
    NoMeterHost host;
    CMeterPage* meters = CMeterPage::create(CMeterPage::Kind::Vertical, model, host, &frame);
    page = meters;
    QObject::connect(link.get(), &EngineConnection::modelChanged, meters,
                     [meters](const ModelChanges& c) {
                         for (const int variable : c.variables)
                             meters->OnVariableChanged(variable);
                     });
    // light reads label 1060's pixmap, and picture renders light icon id at 10 x 10, so the two
    // images compare pixel for pixel.
    auto light = [&] { return controlById<QLabel>(page, 1060)->pixmap().toImage(); };
    auto picture = [](int id) {
        return QIcon(QString(":/lights/%1.svg").arg(id)).pixmap(10, 10).toImage();
    };
    EXPECT_EQ(light(), picture(139)) << "grey";

    // The dialog targets text row 0 and sends its changes through the link's dispatcher. zones()
    // fills in only once the engine replies, hence the wait for layout 3.
    CThresholdDlg dialog(model, {MeterPageIds::Target::Row, 0}, true, &link->dispatcher());
    ASSERT_TRUE(waitFor([&] { return dialog.zones().layout == 3; }))
        << "the engine's five zones of the voltage";
    // Danger below 240 V, warning to 250 V, normal above.
    controlById<QRadioButton>(&dialog, 1180)->click();
    controlById<QLineEdit>(&dialog, 1149)->setText("240");
    controlById<QLineEdit>(&dialog, 1147)->setText("250");
    // Button 1 closes the dialog as Accepted once the new layout and bounds are entered.
    controlById<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    // Under the new bounds the voltage is in a danger zone, state 1, and the row's light turns to
    // picture 133.
    EXPECT_TRUE(waitFor([&] { return model.variables()[kOutputVoltage].state == 1; }));
    EXPECT_TRUE(waitFor([&] { return light() == picture(133); })) << "red";
    // The engine writes the new zones into its settings file, so reading the file back shows they
    // were kept.
    QFile stored(dir.filePath("gwserver.ini"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("Output Voltage=3,1,240,2,250,3"))
        << "kept by the engine";
}

TEST_F(LivePages, UtilityFailureAndRestorationOnTheAlarmsPage)
{
    // The failure arrives while the Alarms tab is not shown, so the status bar's new-alarm icon is
    // on.
    show(MonitoringPages::kEventsTab);
    ASSERT_TRUE(waitFor([&] { return rowShows(0, 1, "Utility Power Failure", 1); }))
        << "the Events page shows the failure in red";
    EXPECT_TRUE(newAlarmIconShown()) << "the Alarms tab is not shown";

    // Waits up to 20 s for event 0 to clear: the failure ends at second 60 of the scenario, about
    // 3 s of wall time.
    ASSERT_TRUE(waitFor([&] { return !link->events().table().at(0).isSet(); }, 20000));
    // Opening the Alarms tab marks the alarms as seen and turns the icon off.
    show(MonitoringPages::kAlarmsTab);
    EXPECT_FALSE(newAlarmIconShown());
    const QList<CListRow> rows = list()->contents().rows;
    QStringList texts;
    for (const CListRow& row : rows)
        texts << row.text(3);
    // The rows run newest first, so a larger index is older, and the failure must sit below its
    // restoration.
    const qsizetype restored = texts.indexOf("Utility Power Restored");
    const qsizetype failed = texts.indexOf("Utility Power Failure");
    ASSERT_GE(restored, 0) << texts.join('|').toStdString();
    ASSERT_GT(failed, restored) << "newest first";
    EXPECT_EQ(rows[restored].image, 3) << "green";
    EXPECT_EQ(rows[failed].image, 1) << "red";
    EXPECT_EQ(rows[failed].text(4), "Power");
    EXPECT_TRUE(texts.contains("Battery Status = Discharging"));
    EXPECT_TRUE(texts.filter(QRegularExpression("^Input Voltage = ")).size() >= 2);
    const qsizetype crossing = texts.indexOf("Battery Status = Discharging");
    // Crossing rows carry "Crossed Threshold" as their category in column 4.
    EXPECT_EQ(rows[crossing].text(4), "Crossed Threshold");
}

TEST_F(LivePages, EventStepColoursItsRow)
{
    show(MonitoringPages::kEventsTab);
    // From scenario second 60, about 3 s of wall time, row 3 must turn to image 2 while row 2
    // keeps image 3.
    ASSERT_TRUE(waitFor([&] { return rowShows(3, 1, "High UPS Temperature", 2); }, 20000))
        << "yellow";
    EXPECT_TRUE(rowShows(2, 1, "UPS Overload Cleared", 3)) << "the others as they were";
}

TEST_F(LivePages, ContactsOfTheSettingsFileAndTheirEdits)
{
    // Reads the eight contact fields in kFieldIds order.
    auto fields = [this] {
        QStringList texts;
        for (const int id : CContactsPage::kFieldIds)
            texts << controlById<QLineEdit>(page, id)->text();
        return texts;
    };
    show(MonitoringPages::kContactsTab);
    // The fields hold the [Contacts] values of the settings file, and keys that are not set show
    // as empty.
    ASSERT_TRUE(waitFor([&] { return fields().value(0) == "Dana Whitfield"; }));
    EXPECT_EQ(fields(), QStringList({"Dana Whitfield", "555-0142", "", "", "", "", "",
                                     "lee.okafor@example.com"}));

    // Rewrites one key in the engine's settings file while it runs; reopening the tab asks again
    // and shows the new number.
    platform::ProfileFile ini(dir.filePath("gwserver.ini"));
    ASSERT_TRUE(ini.writeString("Contacts", "PrimaryTelephone", "555-0100"));
    show(MonitoringPages::kContactsTab);
    EXPECT_TRUE(waitFor([&] { return fields().value(1) == "555-0100"; }));
}

} // namespace
