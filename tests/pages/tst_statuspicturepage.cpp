/*
 * Checks which picture id CStatusPicturePage::pictureFor picks from a power source and a battery
 * condition, and how a page built over a UpsDataModel follows the model. The table covers utility
 * and battery sources with good and low batteries, a weak battery that counts as low on utility,
 * and an unknown source that gives 0. The page test reads the picture, its accessible name and
 * size, and the labels, then applies new statuses and calls Refresh. On that path an unknown
 * source keeps the last picture.
 */
#include "enginelink/upsdatamodel.h"
#include "pages/statuspicturepage.h"
#include "shell/dialogcontrols.h"
#include "tests/console/docimages.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// name becomes the test suffix, and picture is the id pictureFor must return.
struct PictureCase {
    const char* name;
    int powerSource;
    int batteryCondition;
    int picture;
};

class StatusPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(StatusPicture, ShowsPowerSourceAndBattery)
{
    EXPECT_EQ(CStatusPicturePage::pictureFor(GetParam().powerSource, GetParam().batteryCondition),
              GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusPicture,
    ::testing::Values(PictureCase{"UtilityGood", 0, UpsStatus::kBatteryOk, 260},
                      PictureCase{"UtilityLow", 0, UpsStatus::kBatteryLow, 261},
                      PictureCase{"UtilityWeakCountsAsLow", 0, UpsStatus::kBatteryWeak, 261},
                      PictureCase{"BatteryGood", 1, UpsStatus::kBatteryOk, 258},
                      PictureCase{"BatteryLow", 1, UpsStatus::kBatteryLow, 259},
                      PictureCase{"UnknownSource", 2, UpsStatus::kBatteryOk, 0}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(StatusPicturePage, FollowsTheModelAndKeepsThePictureForAnUnknownSource)
{
    UpsDataModel model;
    // The second status field is the power source and the third the battery condition, so "0,1,3"
    // gives on battery with a low battery, which is picture 259.
    model.applyStatus("0,1,3,NA");
    model.applyBatteryAge("Battery Age,2.5,Years");
    model.applyManufacturer("Maker,Model 7");
    CStatusPicturePage page(model);
    EXPECT_EQ(page.shownPicture(), 259);
    auto* picture = controlById<QLabel>(&page, CStatusPicturePage::kPictureId);
    EXPECT_EQ(picture->accessibleName(), "UPS is on battery, Battery is low")
        << "the picture's name says what it shows";
    EXPECT_EQ(picture->pixmap().size(), QSize(578, 100));
    EXPECT_EQ(controlById<QLabel>(&page, CStatusPicturePage::kBatteryAgeId)->text(),
              model.batteryAge);
    // Only the part of the manufacturer string after the comma is shown as the model.
    EXPECT_EQ(controlById<QLabel>(&page, CStatusPicturePage::kUpsModelId)->text(), "Model 7");
    saveDocImage(&page, "status-picture-page.png");

    model.applyStatus("0,0,0,NA");
    // The page reads the model only when Refresh is called.
    page.Refresh();
    EXPECT_EQ(page.shownPicture(), 260);
    EXPECT_EQ(picture->accessibleName(), "UPS is on utility power, Battery is OK");
    // A source of 5 maps to picture 0, and Refresh then keeps 260 rather than showing nothing.
    model.applyStatus("0,5,0,NA");
    page.Refresh();
    EXPECT_EQ(page.shownPicture(), 260) << "a source that is neither leaves the picture";
}

} // namespace
