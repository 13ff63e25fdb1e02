#pragma once

// Comparison of rendered images with the golden PNGs under tests/golden.
//
// Regenerate the images (and the galleries in docs/images) after a deliberate change and
// look at every one of them before committing:
//   GW_UPDATE_GOLDEN=1 build/obj/tests/test_drawtool_golden
//   GW_UPDATE_GOLDEN=1 build/obj/tests/test_gauge_golden

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace gwtest {

inline const QString kGoldenDir = QStringLiteral(GW_TEST_SOURCE_DIR "/../golden");
inline const QString kDocsImages = QStringLiteral(GW_TEST_SOURCE_DIR "/../../docs/images");

inline bool updatingGolden()
{
    return qEnvironmentVariableIntValue("GW_UPDATE_GOLDEN") == 1;
}

// Pixels whose channels differ by more than 24 count as different; a few may (text
// rasterisers differ in single pixels), no more than 0.2 percent of the image.
inline ::testing::AssertionResult matchesGolden(const QImage& image, const QString& name)
{
    const QString path = kGoldenDir + "/" + name;
    if (updatingGolden()) {
        QDir().mkpath(kGoldenDir);
        if (!image.save(path))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QImage golden(path);
    if (golden.isNull())
        return ::testing::AssertionFailure()
               << "missing " << path.toStdString() << "; run with GW_UPDATE_GOLDEN=1";
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage actual = image.convertToFormat(QImage::Format_RGB32);
    if (golden.size() != actual.size())
        return ::testing::AssertionFailure() << "size differs from " << path.toStdString();
    int different = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), b = golden.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                std::abs(qBlue(a) - qBlue(b)) > 24)
                ++different;
        }
    const int allowed = actual.width() * actual.height() / 500;
    if (different > allowed) {
        actual.save(QStringLiteral(GW_TEST_SOURCE_DIR "/../../build/") + "actual-" + name);
        return ::testing::AssertionFailure()
               << different << " pixels differ from " << path.toStdString() << " (allowed "
               << allowed << "); the actual image is build/actual-" << name.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace gwtest
