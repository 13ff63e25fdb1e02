/*
 * Tests how SummaryLayoutStore takes the default summary layout from a settings file into the
 * UpsDataModel, and how it saves that layout back. Each test writes an ini file into a temporary
 * directory, applies an engine layout to the model and calls takeDefaultLayout. It then checks the
 * model's meters and text rows and what the file holds afterwards. The fixture's member order
 * matters: path is built from dir, settings from path, and store from settings and model, so each
 * of these must be declared after what it is built from.
 */
#include "console/summarylayoutstore.h"
#include "enginelink/upsdatamodel.h"

#include "tests/support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LayoutStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Variables 0 to 2 give the layout names something to resolve to: Input Voltage is 0,
        // Output Load is 1 and Battery Capacity is 2, and the expected numbers below rely on this.
        model.applyDefinitions("0,Input Voltage,Input,1,1,1,V,230,0,"
                               "1,Output Load,Output,0,1,0,%,40,0,"
                               "2,Battery Capacity,Battery,0,1,0,%,97,0",
                               2);
        // SmartDrv and 2.1 are the driver name and version that a stored section's Driver Name and
        // Driver Version are compared against.
        model.applyDriverInfo("0,20240301,2.1,SmartDrv");
    }
    void writeSettings(const QByteArray& text)
    {
        QFile f(path);
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // against whatever the file then holds.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readSettings() const
    {
        QFile f(path);
        // A missing or unreadable file reads as empty, so the contains checks fail instead of
        // crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path = dir.filePath("gwclient.ini");
    ConsoleSettings settings{path};
    UpsDataModel model;
    SummaryLayoutStore store{settings, model};
};

struct StoredCase {
    const char* name;
    const char* driverVersion;
    int meter0;
    int row0;
};

class StoredLayout : public LayoutStore, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredLayout, ReplacesTheEnginesOnlyForTheSameDriver)
{
    // Only the version differs between cases; Meter1 names Battery Capacity with an empty maximum,
    // and Text1 names Output Load.
    writeSettings(QByteArray("[ups1]\nDriver Name=SmartDrv\nDriver Version=") +
                  GetParam().driverVersion +
                  "\nMeter1=Battery Capacity\nMeter1Min=10\nMeter1Max=\nText1=Output Load\n");
    // The OtherVersion case expects this engine layout to survive: meter 0 on variable 0 and the
    // first text row on variable 2.
    model.applyLayout("0,1,,,2");
    const QList<int> wanted = store.takeDefaultLayout("ups1").wanted;
    EXPECT_EQ(model.meters[0].variable, GetParam().meter0);
    EXPECT_EQ(model.textRows[0], GetParam().row0);
    EXPECT_EQ(wanted.first(), GetParam().meter0);

    // What was taken is what the file now holds, for the engine's driver.
    SummaryLayout reread;
    // Reading back under version 2.1 must give the model's current layout, so even in the
    // OtherVersion case the file ends up holding the layout that was taken, filed under the
    // engine's driver.
    settings.readSummaryLayout("ups1", {"SmartDrv", "2.1"},
                               {[this](const QString& n) { return model.variableNumber(n); }, {}},
                               true, reread);
    EXPECT_EQ(reread, model.summaryLayout());
}

// With the same version, the stored names replace the engine's meter 0 and text row 0; with
// another version, the engine's layout stays.
INSTANTIATE_TEST_SUITE_P(Drivers, StoredLayout,
                         ::testing::Values(StoredCase{"SameDriver", "2.1", 2, 1},
                                           StoredCase{"OtherVersion", "2.0", 0, 2}),
                         [](const ::testing::TestParamInfo<StoredCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LayoutStore, BoundsBeyondWholeNumbersAreNoBounds)
{
    writeSettings("[ups1]\nDriver Name=SmartDrv\nDriver Version=2.1\nMeter1=Output Load\n"
                  "Meter1Min=1e300\nMeter1Max=nan\nMeter2=Input Voltage\nMeter2Min=-40.7\n"
                  "Meter2Max=abc\n");
    model.applyLayout("");
    store.takeDefaultLayout("ups1");
    // Bounds of 1e300 and nan fit no whole number and count as not received, so the meter's scale
    // end is 100.
    EXPECT_FALSE(model.meters[0].minimumReceived || model.meters[0].maximumReceived);
    EXPECT_EQ(model.meters[0].scaleEnd(), 100);
    EXPECT_TRUE(model.meters[1].minimumReceived);
    // -40.7 is cut toward zero to -40, not rounded to -41.
    EXPECT_EQ(model.meters[1].minimum, -40);
    EXPECT_EQ(model.meters[1].maximum, 0) << "not a number reads as 0";
    // The unusable bounds of meter 1 are written back as empty values.
    EXPECT_TRUE(readSettings().contains("Meter1Min=\nMeter1Max=\n")) << "written back empty";
}

TEST_F(LayoutStore, EnginesDefaultScaleIsKeptButAChosenVariableForgetsIt)
{
    model.applyLayout("1,2");
    store.takeDefaultLayout("ups1");
    // The engine's ranges must flag meterDefaults, because what the save writes for meter 2
    // depends on them.
    const ModelChanges c = model.applyRanges("2,0,100,MIN,20,20,50,50,MAX");
    ASSERT_TRUE(c.meterDefaults);
    ASSERT_TRUE(store.save("ups1"));
    const QByteArray saved = readSettings();
    // The engine-given bounds 0 and 100 are saved together with the meter's variable name.
    EXPECT_TRUE(saved.contains("Meter2=Battery Capacity\nMeter2Min=0\nMeter2Max=100\n"))
        << saved.toStdString();

    // Choosing Input Voltage (variable 0) for meter index 1 drops the engine bounds, so the next
    // save writes empty Min and Max values.
    model.chooseMeterVariable(1, 0);
    ASSERT_TRUE(store.save("ups1"));
    EXPECT_TRUE(readSettings().contains("Meter2=Input Voltage\nMeter2Min=\nMeter2Max=\n"));
}

} // namespace
