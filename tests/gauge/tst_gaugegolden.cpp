// The gallery's gauges against golden images (see tests/support/golden.h to regenerate
// them); regenerating also writes the gallery sheet to docs/images.
#include "gauge/gaugectl/gallery.h"
#include "gauge/gaugectrl.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The factory handed to the gallery renderers: each call creates a new control and returns it as
// an IDispatch.
com::ComPtr<com::IDispatch> newGauge()
{
    return com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(CGaugeCtrl::Create().get()));
}

// A representative subset: one of each family.
const char* const kGolden[] = {"needle-Pointed", "needle-KnobPlate", "needle-Bottle",
                               "arc-Bottom",     "arc-RightTop",     "horizontal",
                               "vertical",       "led-vertical",     "led-circle",
                               "three-values",   "disabled"};

} // namespace

// Each listed name must exist among the gallery tiles, render without an error, and match its
// golden image gauge-<name>.png. A missing name stops the test.
TEST(GaugeGolden, RepresentativeTiles)
{
    for (const char* name : kGolden) {
        const auto& tiles = gallery::Tiles();
        const auto it = std::find_if(tiles.begin(), tiles.end(),
                                     [name](const gallery::Tile& t) { return t.name == name; });
        ASSERT_NE(it, tiles.end()) << name;
        QString error;
        const QImage image = gallery::RenderTile(newGauge, *it, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_TRUE(gwtest::matchesGolden(image, QString("gauge-%1.png").arg(name))) << name;
    }
}

// The whole sheet must render. It is written to the docs images only while golden images are being
// updated.
TEST(GaugeGolden, SheetRendersEveryTile)
{
    QString error;
    const QImage sheet = gallery::RenderSheet(newGauge, &error);
    ASSERT_FALSE(sheet.isNull()) << error.toStdString();
    if (gwtest::updatingGolden()) {
        EXPECT_TRUE(sheet.save(gwtest::kDocsImages + "/gauge-gallery.png"));
    }
}
