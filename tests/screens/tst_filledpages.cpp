// No clipped text on the main window's pages as an engine fills them: variable names of
// the 31 characters an engine may send (one of them a single word, as compound words of
// other languages are), long values with their units, long event names and maker and
// model names, in the frame the main window gives a page. A text too long
// for its label is cut with "…" by the page (and stays whole for assistive technology);
// a control that cuts its text some other way is named in its row.
#include "enginelink/eventdata.h"
#include "enginelink/upsdatamodel.h"
#include "pages/alarmspage.h"
#include "pages/eventspage.h"
#include "pages/meterpage.h"
#include "pages/statuspicturepage.h"
#include "pages/variablespage.h"
#include "shell/translatewindow.h"
#include "tests/screens/textfit.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Ten variables, every name as long as an engine may send it, every value long.
constexpr const char* kDefinitions =
    "0,Maximum Battery Cabinet Temp. 2,Battery,1,111,1,°C,-100.0,3,"
    "1,Output Voltage Total Harmonic D,Output,1,111,1,%,100.0,2,"
    "2,Highest Input Voltage Recorded,Input,1,111,1,V,288.8,1,"
    "3,Lowest Input Voltage Recorded.,Input,1,111,1,V,188.8,1,"
    "4,Output Apparent Power Per Phase,Output,1,111,1,VA,12888.8,1,"
    "5,Battery Replacement Date Of Mod,Battery,4,000,0,,12/28/2026,1,"
    "6,MaximumAmbientTemperatureModule,Environment,1,111,1,°C,-100.0,2,"
    "7,Minimum Ambient Temperature Mod,Environment,1,111,1,°C,-100.0,3,"
    "8,Battery Runtime Remaining (Est),Battery,1,111,1,min,1888.8,1,"
    "9,Output Load Percentage Phase L3,Output,1,111,1,%,188.8,3";

// Events whose texts are as long as an engine's event table gives them.
constexpr const char* kEvents =
    "0,Communication With UPS Has Been Lost,Communication With UPS Has Been Restored,1,1,3,0,"
    "1,0,1,Battery Cabinet Temperature Out Of Range,Battery Cabinet Temperature Back In "
    "Range,2,2,4,0,1,0";

struct Filled {
    UpsDataModel model;
    EventData events{model};
    Filled()
    {
        model.applyDefinitions(kDefinitions, 2);
        for (size_t row = 0; row < model.textRows.size(); ++row)
            model.textRows[row] = int(row);
        for (size_t slot = 0; slot < model.meters.size(); ++slot)
            model.meters[slot].variable = int(slot) + 4;
        model.applyBatteryAge("0,12.5,");
        model.applyManufacturer("Gridwarden Power Systems Ltd.,Smart Online 3000 XL Rack 2U");
        events.applyTable(kEvents);
        events.applyChange("0,1");
        events.applyChange("1,1");
        events.applyChange("1,0");
    }
};

class NoHost : public MeterPageHost {
    void meterTypeChosen(int) override {}
    void summaryLayoutChosen() override {}
    void thresholdsChosen(MeterPageIds::Target) override {}
};

struct PageRow {
    const char* name;
    std::function<QWidget*(Filled&, QWidget* frame)> make;
    QStringList elidedOnPurpose;
};

QWidget* meterPage(CMeterPage::Kind kind, Filled& filled, QWidget* frame)
{
    static NoHost host;
    return CMeterPage::create(kind, filled.model, host, frame);
}

const PageRow kPages[] = {
    {"MetersVertical",
     [](Filled& f, QWidget* frame) { return meterPage(CMeterPage::Kind::Vertical, f, frame); },
     {}},
    {"MetersHorizontal",
     [](Filled& f, QWidget* frame) { return meterPage(CMeterPage::Kind::Horizontal, f, frame); },
     {}},
    {"MetersAnalog",
     [](Filled& f, QWidget* frame) { return meterPage(CMeterPage::Kind::Analog, f, frame); },
     {}},
    {"StatusPicture",
     [](Filled& f, QWidget* frame) { return new CStatusPicturePage(f.model, frame); },
     {}},
    {"Variables", [](Filled& f, QWidget* frame) { return new CVariablesPage(f.model, frame); }, {}},
    {"Events", [](Filled& f, QWidget* frame) { return new CEventsPage(f.events, frame); }, {}},
    {"Alarms", [](Filled& f, QWidget* frame) { return new CAlarmsPage(f.events, frame); }, {}},
};

void PrintTo(const PageRow& row, std::ostream* out)
{
    *out << row.name;
}

class FilledPage : public ::testing::TestWithParam<PageRow> {};

TEST_P(FilledPage, EveryTextShowsWholeOrCutsItself)
{
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    Filled filled;
    QWidget frame;
    frame.resize(662, 402); // the main window's room for a page at its least size
    QWidget* page = GetParam().make(filled, &frame);
    TranslateWindow(page, true);
    frame.show();
    page->show();
    QApplication::processEvents();
    for (const gwtest::ClippedText& c : gwtest::clippedTexts(&frame, GetParam().elidedOnPurpose))
        ADD_FAILURE() << GetParam().name << ": control " << c.control.toStdString() << " cuts \""
                      << c.text.toStdString() << "\" (needs " << c.needs << " px, has " << c.has
                      << ")";
    // A text cut with "…" is whole in the label's tooltip and accessible name.
    for (QLabel* label : frame.findChildren<QLabel*>()) {
        if (!label->text().endsWith(QChar(0x2026)))
            continue;
        const QString shown = label->text().chopped(1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(shown) &&
                    iface->text(QAccessible::Name).size() > shown.size())
            << GetParam().name << ": label " << label->property("ctrlId").toInt();
        EXPECT_EQ(label->toolTip(), iface->text(QAccessible::Name));
    }
}

INSTANTIATE_TEST_SUITE_P(Console, FilledPage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
