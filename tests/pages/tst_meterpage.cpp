/*
 * Tests the meter page pieces. MeterPageIds maps a clicked control id to a row or meter slot, or
 * to nothing. MeterTexts builds value and caption texts from UpsDataModel variables, and MeterMenu
 * builds the choice menu for a target and turns its command ids back into variable indexes.
 * CMeterPage, created with a model and a MeterPageHost, fills its rows and gauges from the model's
 * meters and text rows and updates them on OnVariableChanged. Menu commands and radio buttons
 * report back through the host.
 */
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/meterpage.h"
#include "pages/metertexts.h"
#include "shell/dialogcontrols.h"

#include "tests/support/qtprinters.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using MeterPageIds::Kind;
using MeterPageIds::Target;

// Voltage and load may be metered, the status (a choice) and the date may not.
const char* kDefinitions = "0,Input Voltage (L1),Input,1,111,1,V,229.94,0,"
                           "1,Output Load,Output,0,111,0,%,40,2,"
                           "2,Battery Status,Battery,2,000,0,OK|Weak,1,1,"
                           "3,Battery Date,Battery,4,000,0,,20240115,0";

// A target of nullopt means a click on that control opens no menu.
struct MappingCase {
    const char* name;
    Kind kind;
    int ctrlId;
    std::optional<Target> target;
};

class ClickMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ClickMapping, ControlGivesItsTarget)
{
    EXPECT_EQ(MeterPageIds::targetOf(GetParam().kind, GetParam().ctrlId), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ClickMapping,
    ::testing::Values(
        MappingCase{"VerticalFirstRowLabel", Kind::Vertical, 1021, Target{Target::Row, 0}},
        MappingCase{"VerticalLastRowValue", Kind::Vertical, 1042, Target{Target::Row, 6}},
        MappingCase{"VerticalRowLight", Kind::Vertical, 1063, Target{Target::Row, 3}},
        MappingCase{"VerticalFirstRowFrame", Kind::Vertical, 1077, Target{Target::Row, 0}},
        MappingCase{"VerticalSecondRowFrame", Kind::Vertical, 1070, Target{Target::Row, 1}},
        MappingCase{"VerticalGauge", Kind::Vertical, 1010, Target{Target::Slot, 1}},
        MappingCase{"VerticalCaption", Kind::Vertical, 1032, Target{Target::Slot, 2}},
        MappingCase{"VerticalValueText", Kind::Vertical, 1052, Target{Target::Slot, 0}},
        MappingCase{"VerticalRadio", Kind::Vertical, 1044, std::nullopt},
        MappingCase{"VerticalNoId", Kind::Vertical, 0, std::nullopt},
        MappingCase{"HorizontalGauge", Kind::Horizontal, 1053, Target{Target::Slot, 3}},
        MappingCase{"HorizontalNoCaption", Kind::Horizontal, 1019, std::nullopt},
        MappingCase{"AnalogGauge", Kind::Analog, 1051, Target{Target::Slot, 0}},
        MappingCase{"AnalogValueTextOpensNothing", Kind::Analog, 1055, std::nullopt}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

class MeterModel : public ::testing::Test {
protected:
    // Every meter test starts from the same four variables.
    void SetUp() override { model.applyDefinitions(kDefinitions, 2); }
    const UpsVariable& variable(int v) const { return model.variables()[v]; }
    UpsDataModel model;
};

TEST_F(MeterModel, TextsCutTheNameAndLeaveUnitsOffChoicesAndDates)
{
    // A number is shown to one decimal with its unit, a choice variable shows the entry its value
    // selects from the list, and the date shows its raw digits with no unit.
    EXPECT_EQ(MeterTexts::valueWithUnits(variable(0)), "229.9 V");
    EXPECT_EQ(MeterTexts::valueWithUnits(variable(2)), "Weak");
    EXPECT_EQ(MeterTexts::valueWithUnits(variable(3)), "20240115");
    // The bracketed suffix is removed but the space before it stays, which is why the expected
    // texts hold two spaces.
    EXPECT_EQ(MeterTexts::horizontalCaption("Input Voltage (L1)", variable(0)),
              "Input Voltage  - 229.9 V")
        << "the space before the bracket stays";
    EXPECT_EQ(MeterTexts::analogCaption("Input Voltage (L1)", variable(0)), "Input Voltage  (V)");
    EXPECT_EQ(MeterTexts::analogCaption("Output Load", variable(1)), "Output Load (%)");
}

TEST_F(MeterModel, MenuOffersMeteredVariablesForMetersAndAllForRows)
{
    model.meters[1].variable = 1;
    model.textRows[2] = 2;
    auto upper = [](const QString& s) { return s.toUpper(); };

    // A slot menu lists only variables 0 and 1, whose command ids are 32803 plus the variable
    // index. Names pass through the given transform, and the slot's current variable is checked.
    const auto meter = MeterMenu::build(model, {Target::Slot, 1}, upper);
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->variables, (QList<MeterMenu::Item>{{32803, "INPUT VOLTAGE (L1)", false},
                                                        {32804, "OUTPUT LOAD", true}}));
    EXPECT_TRUE(meter->minMaxEnabled);
    EXPECT_TRUE(meter->thresholdsEnabled);

    // A row menu lists all four variables. Row 2 showing the status leaves both min/max and
    // thresholds off.
    const auto row = MeterMenu::build(model, {Target::Row, 2}, upper);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->variables.size(), 4);
    EXPECT_TRUE(row->variables[2].checked);
    EXPECT_FALSE(row->minMaxEnabled || row->thresholdsEnabled) << "a status cannot be metered";

    // A row showing a meterable variable enables thresholds but never min/max.
    model.textRows[2] = 1;
    const auto meteredRow = MeterMenu::build(model, {Target::Row, 2}, upper);
    EXPECT_TRUE(meteredRow->thresholdsEnabled);
    EXPECT_FALSE(meteredRow->minMaxEnabled) << "a row has no range";

    // Slot 4 and row 7 are past the page's slots and rows, so no menu is built.
    EXPECT_FALSE(MeterMenu::build(model, {Target::Slot, 4}, upper));
    EXPECT_FALSE(MeterMenu::build(model, {Target::Row, 7}, upper));
    // 32806 maps to variable 3. Ids below 32803 or past the last variable map to -1.
    EXPECT_EQ(MeterMenu::variableOf(32806, model), 3);
    EXPECT_EQ(MeterMenu::variableOf(32807, model), -1) << "past the table";
    EXPECT_EQ(MeterMenu::variableOf(32802, model), -1);
}

// Records each host callback so tests can count and order them.
class RecordingHost : public MeterPageHost {
public:
    void meterTypeChosen(int type) override { types.append(type); }
    void summaryLayoutChosen() override { ++layoutsChosen; }
    void thresholdsChosen(Target target) override { thresholdTargets.append(target); }
    QList<Target> thresholdTargets;
    QList<int> types;
    int layoutsChosen = 0;
};

com::Variant get(CControlHost* host, com::DispId id)
{
    com::Variant v;
    EXPECT_EQ(host->Dispatch()->Invoke(id, com::InvokeKind::PropertyGet, {}, &v, nullptr),
              com::S_OK);
    return v;
}

class MeterPageTest : public MeterModel {
protected:
    void SetUp() override
    {
        // Points the page's gauge creation at the built class registry before the model is filled.
        qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
        MeterModel::SetUp();
    }
    QString text(QWidget& page, int id) { return controlById<QLabel>(&page, id)->text(); }
    RecordingHost host;
};

TEST_F(MeterPageTest, EmptyLayoutShowsEmptyRowsAndDesignTimeGauges)
{
    // With no meter or row assigned, every row label is empty. All four gauges exist but
    // SetupMeter returns false for each, so they keep the caption from their stream.
    std::unique_ptr<CMeterPage> page(CMeterPage::create(Kind::Horizontal, model, host));
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(text(*page, MeterPageIds::rowIds(row).label), "");
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(page->gauge(slot) && page->gauge(slot)->Dispatch()) << slot;
        EXPECT_FALSE(page->SetupMeter(slot));
        EXPECT_EQ(get(page->gauge(slot), -518).str(), "Output Load") << "the design-time caption";
    }
    // The horizontal page starts with its own type button, 1056, checked.
    EXPECT_TRUE(controlById<QRadioButton>(page.get(), 1056)->isChecked());
    EXPECT_FALSE(controlById<QRadioButton>(page.get(), 1044)->isChecked());
}

TEST_F(MeterPageTest, MeterTakesScaleZonesAndValueFromTheModel)
{
    model.meters[0].variable = 0;
    model.meters[3].variable = 0;
    model.textRows[4] = 1;
    // After the ranges are applied, the gauge below must read a start of 160 and an end of 280
    // from the model.
    model.applyRanges("0,160,280,MIN,196,196,207,207,MAX");
    std::unique_ptr<CMeterPage> page(CMeterPage::create(Kind::Vertical, model, host));
    CControlHost* gauge = page->gauge(0);
    EXPECT_EQ(get(gauge, 132).r8(), 160);
    EXPECT_EQ(get(gauge, 131).r8(), 280);
    EXPECT_EQ(get(gauge, 89).r8(), 160) << "MIN is the meter's own start";
    EXPECT_EQ(get(gauge, 69).r8(), 280);
    EXPECT_EQ(get(gauge, 174).str(), "229.9");
    EXPECT_EQ(text(*page, 1019), "Input Voltage (L1)");
    EXPECT_EQ(text(*page, 1052), "229.9 V");
    // Meter 3 has a variable, but the vertical page has only three gauges, so setup for it fails.
    EXPECT_FALSE(page->SetupMeter(3)) << "the vertical page has three meters";
    EXPECT_EQ(text(*page, 1033), "Output Load");
    EXPECT_EQ(text(*page, 1040), "40 %");

    model.applyValues("0,231.5,1,1,55,0");
    // OnVariableChanged returns true only for a variable the page shows; variable 2 is on no meter
    // or row.
    EXPECT_TRUE(page->OnVariableChanged(0));
    EXPECT_TRUE(page->OnVariableChanged(1));
    EXPECT_FALSE(page->OnVariableChanged(2));
    EXPECT_EQ(get(gauge, 174).str(), "231.5");
    EXPECT_EQ(text(*page, 1040), "55 %");
}

TEST_F(MeterPageTest, ChoosingAVariableKeepsTheLayoutAndTypeButtonsSwitchOnce)
{
    std::unique_ptr<CMeterPage> page(CMeterPage::create(Kind::Analog, model, host));
    // Choosing variable 1 for row 0 stores it in the model, relabels the row and reports one
    // layout choice. Repeating the same choice and sending an unknown command report nothing, so
    // only two choices are counted.
    page->runMenuCommand({Target::Row, 0}, 32804);
    EXPECT_EQ(model.textRows[0], 1);
    EXPECT_EQ(text(*page, 1021), "Output Load");
    page->runMenuCommand({Target::Row, 0}, 32804);
    page->runMenuCommand({Target::Slot, 2}, 32803);
    page->runMenuCommand({Target::Slot, 2}, 32999);
    EXPECT_EQ(model.meters[2].variable, 0);
    EXPECT_EQ(host.layoutsChosen, 2) << "an unchanged choice and a bad command keep nothing";

    auto* horizontal = controlById<QRadioButton>(page.get(), 1056);
    // The second click on an already checked button reports nothing. 1046 is the analog page's own
    // type, so clicking it reports nothing either.
    horizontal->click();
    horizontal->click();
    controlById<QRadioButton>(page.get(), 1044)->click();
    controlById<QRadioButton>(page.get(), 1046)->click();
    EXPECT_EQ(host.types, (QList<int>{2, 1})) << "each other type once, its own never";
}

} // namespace
