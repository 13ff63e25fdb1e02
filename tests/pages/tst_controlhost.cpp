/*
 * Tests CControlHost, which creates a gauge control from a class GUID, a class registry and an
 * initial property stream, then exposes it through an IDispatch. Properties are read back by
 * dispatch id through Invoke, mouse input reaches a handler set with SetEventHandler, and the
 * host's accessible name and enabled state follow the control. When creation fails, the host keeps
 * a Failure text, has no dispatch, logs one warning and paints an empty frame. A table checks that
 * each CQXGauge setter writes the property read back at a given dispatch id.
 */
#include "pages/controlhost.h"
#include "pages/qxgauge.h"
#include "shell/translatewindow.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Dereferenced without a check, so a bad literal would fail here rather than in a test.
const com::Guid kGauge = *com::Guid::parse("{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}");

// The registry the build registered the gauge in.
com::ClassRegistry builtRegistry()
{
    // GW_ROOT_DIR is a build-time macro; the file named here is the registry the gauge was
    // registered in.
    return com::ClassRegistry(QString(GW_ROOT_DIR) + "/ini/classreg.ini");
}

QByteArray resourceStream(const char* name)
{
    // Read from the Qt resource prefix. A failed open is recorded as a test failure, and the
    // caller then gets whatever readAll returns on the unopened file.
    QFile f(QString(":/gauges/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

com::Variant get(com::IDispatch* d, com::DispId id)
{
    com::Variant v;
    // A failed Invoke is reported with the dispatch id, and the default Variant is returned so the
    // caller's comparison fails as well.
    EXPECT_EQ(d->Invoke(id, com::InvokeKind::PropertyGet, {}, &v, nullptr), com::S_OK) << id;
    return v;
}

TEST(ControlHost, HostsTheGaugeFromItsInitialStream)
{
    CControlHost host;
    host.resize(60, 200);
    EXPECT_TRUE(host.property(kControlHostProperty).toBool());
    // Failure() explains why CreateControl returned false, so it goes into the assertion message.
    ASSERT_TRUE(host.CreateControl(kGauge, resourceStream("verticalmeter.qxg"), builtRegistry()))
        << host.Failure().toStdString();
    ASSERT_NE(host.Dispatch(), nullptr);
    EXPECT_EQ(get(host.Dispatch(), 1), com::Variant(std::int16_t(3))); // GaugeType
    // The caption comes from the stream, and the accessible name follows it and changes when
    // SetCaption writes a new one.
    EXPECT_EQ(get(host.Dispatch(), -518), com::Variant("Output Load"));
    EXPECT_EQ(host.accessibleName(), "Output Load");
    CQXGauge(host.Dispatch()).SetCaption("Input Voltage");
    EXPECT_EQ(host.accessibleName(), "Input Voltage");

    std::vector<std::pair<com::DispId, std::vector<com::Variant>>> events;
    host.SetEventHandler([&](com::DispId id, std::span<const com::Variant> args) {
        // The arguments are copied into vectors so the checks below do not depend on the span's
        // storage.
        events.emplace_back(id, std::vector<com::Variant>(args.begin(), args.end()));
    });
    host.show();
    // A Shift right click at (12, 34) is expected to reach the handler as MouseDown with 2 and 1
    // as 16-bit values and the point as 32-bit values, followed by MouseUp.
    QTest::mouseClick(&host, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
    // At least two events are required, and only the first two are checked.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].first, -605); // MouseDown
    EXPECT_EQ(events[0].second, (std::vector<com::Variant>{com::Variant(std::int16_t(2)),
                                                           com::Variant(std::int16_t(1)),
                                                           com::Variant(std::int32_t(12)),
                                                           com::Variant(std::int32_t(34))}));
    EXPECT_EQ(events[1].first, -607); // MouseUp

    host.setEnabled(false);
    // Disabling the host must show up in the control's property -514.
    EXPECT_EQ(get(host.Dispatch(), -514), com::Variant(false));
    // The grab must cover the whole host at its resized size.
    const QImage picture = host.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(60, 200));
}

TEST(ControlHost, TranslationLeavesTheHostAlone)
{
    QWidget page;
    page.setWindowTitle("Vertical");
    auto* host = new CControlHost(&page);
    host->setWindowTitle("Output Load");
    // TranslateWindow runs over the page and its children, and the host's title must come through
    // unchanged.
    TranslateWindow(&page, true);
    EXPECT_EQ(host->windowTitle(), "Output Load");
}

// registerIt decides whether the gauge gets a registry entry, and stream picks both the module
// path and whether a stream is passed; reason is a substring expected in Failure().
struct Missing {
    const char* name;
    bool registerIt;
    bool stream;
    const char* reason;
};

class MissingControl : public ::testing::TestWithParam<Missing> {};

TEST_P(MissingControl, ShowsAnEmptyFrameAndLogsOneLine)
{
    // The temporary directory is created under the GW_TEST_TMP environment directory and removed
    // when the test ends, taking the registry file with it.
    QTemporaryDir dir(QString(qgetenv("GW_TEST_TMP")) + "/hostXXXXXX");
    com::ClassRegistry registry(dir.filePath("classreg.ini"));
    if (GetParam().registerIt)
        registry.registerServer(kGauge, "QXTools.GaugeCtrl.1",
                                GetParam().stream ? QString(GW_ROOT_DIR) + "/console/qxgauge32.so"
                                                  : dir.filePath("gone.so"),
                                "Gauge");
    // Static because the handler must be a captureless lambda to convert to QtMessageHandler. It
    // is reset to zero for each parameter.
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtWarningMsg)
                ++warnings;
        });
    CControlHost host;
    host.resize(80, 80);
    const QByteArray stream = GetParam().stream ? QByteArray("\x04\x00\x01\x00", 4) : QByteArray();
    EXPECT_FALSE(host.CreateControl(kGauge, stream, registry));
    // Restored before the assertions, so test output after this point is not counted or swallowed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(host.Dispatch(), nullptr);
    EXPECT_TRUE(host.Failure().contains(GetParam().reason)) << host.Failure().toStdString();
    const QImage frame = host.grab().toImage();
    // The frame's corner is painted in the palette's Mid colour and its inside in Window.
    EXPECT_EQ(frame.pixel(0, 0), host.palette().color(QPalette::Mid).rgb());
    EXPECT_EQ(frame.pixel(40, 40), host.palette().color(QPalette::Window).rgb());
    QTest::mouseClick(&host, Qt::LeftButton); // nothing to hand it to, and no crash

    // A wrapper over a null dispatch reports not attached, and calling a setter on it must not
    // crash.
    CQXGauge gauge(host.Dispatch());
    EXPECT_FALSE(gauge.IsAttached());
    gauge.SetValue("42");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingControl,
    ::testing::Values(Missing{"no_registry_entry", false, false, "registry entry"},
                      Missing{"no_library", true, false, "module load"},
                      Missing{"broken_stream", true, true, "initial stream does not load"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Setter {
    const char* name;
    std::function<void(CQXGauge&)> set;
    com::DispId id;
    com::Variant expected;
};

class GaugeSetters : public ::testing::TestWithParam<Setter> {};

TEST_P(GaugeSetters, PutByDispatchIdentifier)
{
    CControlHost host;
    // An empty stream is passed; with the built registry, creation must still succeed.
    ASSERT_TRUE(host.CreateControl(kGauge, {}, builtRegistry())) << host.Failure().toStdString();
    CQXGauge gauge(host.Dispatch());
    GetParam().set(gauge);
    EXPECT_EQ(get(host.Dispatch(), GetParam().id), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GaugeSetters,
    ::testing::Values(
        Setter{"caption", [](CQXGauge& g) { g.SetCaption("Input Voltage"); }, -518,
               com::Variant("Input Voltage")},
        Setter{"caution_start", [](CQXGauge& g) { g.SetCautionStart(20); }, 43, com::Variant(20.0)},
        Setter{"caution_end", [](CQXGauge& g) { g.SetCautionEnd(70); }, 44, com::Variant(70.0)},
        Setter{"ok_start", [](CQXGauge& g) { g.SetOKStartValue(5); }, 68, com::Variant(5.0)},
        Setter{"ok_end", [](CQXGauge& g) { g.SetOKEndValue(45); }, 69, com::Variant(45.0)},
        Setter{"danger_start", [](CQXGauge& g) { g.SetDangerStart(30); }, 89, com::Variant(30.0)},
        Setter{"danger_end", [](CQXGauge& g) { g.SetDangerEnd(60); }, 90, com::Variant(60.0)},
        Setter{"scale2_major", [](CQXGauge& g) { g.SetScale2Major(7); }, 115,
               com::Variant(std::int16_t(7))},
        Setter{"end_value", [](CQXGauge& g) { g.SetEndValue(250); }, 131, com::Variant(250.0)},
        Setter{"start_value", [](CQXGauge& g) { g.SetStartValue(10); }, 132, com::Variant(10.0)},
        Setter{"value_text", [](CQXGauge& g) { g.SetValue("23.5"); }, 174, com::Variant("23.5")},
        Setter{"scale2_end", [](CQXGauge& g) { g.SetScale2End(50); }, 183, com::Variant(50.0)},
        Setter{"scale1_start", [](CQXGauge& g) { g.SetScale1Start(20); }, 184, com::Variant(20.0)},
        Setter{"scale1_end", [](CQXGauge& g) { g.SetScale1End(80); }, 185, com::Variant(80.0)},
        Setter{"scale2_string", [](CQXGauge& g) { g.SetScale2String("|Normal"); }, 191,
               com::Variant("|Normal")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
