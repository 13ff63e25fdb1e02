// What assistive technology finds in the console's windows, through Qt's accessibility
// interfaces: every control that takes the focus has a name, every label that shows a
// value is named by what it shows, and every gauge tells its variable, value and zone.
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/meterpage.h"
#include "shell/translatewindow.h"
#include "tests/screens/screentable.h"

#include <QAccessible>
#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString control(const QWidget* w)
{
    const QVariant id = w->property("ctrlId");
    return id.isValid() ? QString::number(id.toInt()) : w->objectName();
}

class Accessibility : public ::testing::TestWithParam<gwtest::Screen> {};

TEST_P(Accessibility, ControlsAreNamedAndLabelsByWhatTheyShow)
{
    const gwtest::Screen& screen = GetParam();
    const std::unique_ptr<QWidget> window = screen.make();
    TranslateWindow(window.get(), true);
    window->show();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A gauge's host is named by its page once it shows a variable (the gauge test).
        if (!w->isVisibleTo(window.get()) || qobject_cast<QTabBar*>(w) ||
            dynamic_cast<CControlHost*>(w))
            continue;
        if (w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isWindow() == false &&
            w->focusProxy() == nullptr && !w->inherits("QAbstractScrollArea") &&
            !w->inherits("QScrollBar") && !w->inherits("QToolButton")) {
            EXPECT_FALSE(accessibleName(w).isEmpty())
                << screen.name << ": control " << control(w).toStdString() << " ("
                << w->metaObject()->className() << ") has no name";
        }
        // A label with a text is named by it; a caption beside a value names it through
        // the label relation, never by hiding what the value label shows.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            QString shown = label->text();
            if (label->buddy())
                shown.remove(QLatin1Char('&'));
            EXPECT_EQ(accessibleName(w), shown)
                << screen.name << ": label " << control(w).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Console, Accessibility, ::testing::ValuesIn(gwtest::screens()),
                         [](const auto& info) { return std::string(info.param.name); });

class NoHost : public MeterPageHost {
    void meterTypeChosen(int) override {}
    void summaryLayoutChosen() override {}
    void thresholdsChosen(MeterPageIds::Target) override {}
};

// Three variables on the gauges of every meter page, each in a zone of its own.
TEST(GaugeAccessibility, EveryGaugeTellsItsVariableValueAndZone)
{
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    UpsDataModel model;
    model.applyDefinitions("0,Input Voltage,Input,1,111,1,V,229.9,3,"
                           "1,Output Load,Output,0,111,0,%,85,2,"
                           "2,Battery Capacity,Battery,0,111,0,%,12,1",
                           2);
    for (int slot = 0; slot < 4; ++slot)
        model.meters[size_t(slot)].variable = slot % 3;
    const struct {
        const char* name;
        const char* value;
        const char* zone;
    } expected[] = {{"Input Voltage", "229.9 V", "normal"},
                    {"Output Load", "85 %", "warning"},
                    {"Battery Capacity", "12 %", "danger"}};
    NoHost host;
    for (const auto kind :
         {CMeterPage::Kind::Vertical, CMeterPage::Kind::Horizontal, CMeterPage::Kind::Analog}) {
        std::unique_ptr<CMeterPage> page(CMeterPage::create(kind, model, host));
        page->show();
        for (int slot = 0; slot < 3; ++slot) {
            QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(page->gauge(slot));
            ASSERT_NE(gauge, nullptr);
            SCOPED_TRACE(int(kind) * 10 + slot);
            EXPECT_EQ(gauge->role(), QAccessible::Indicator);
            EXPECT_EQ(gauge->text(QAccessible::Name), expected[slot].name);
            EXPECT_EQ(gauge->text(QAccessible::Value), expected[slot].value);
            EXPECT_EQ(gauge->text(QAccessible::Description), expected[slot].zone);
        }
    }
}

} // namespace
