/*
 * Makes meter-page gauges readable by assistive technology. install registers, once, a factory
 * that wraps each CControlHost in an Indicator interface. describe sets the gauge's name and its
 * translated zone word as the description, and stores the value text in a dynamic property that
 * the interface's Value text reads back. A gauge that describe has not reached yet reports an
 * empty value.
 */
#include "pages/gaugeaccessible.h"

#include "pages/controlhost.h"
#include "shell/languagetable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace GaugeAccessible {

namespace {

// This dynamic property is the only link between describe and the interface's Value text.
constexpr const char* kValueProperty = "gwAccessibleValue";

class CGaugeAccessible : public QAccessibleWidget {
public:
    explicit CGaugeAccessible(QWidget* gauge) : QAccessibleWidget(gauge, QAccessible::Indicator) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return widget()->property(kValueProperty).toString();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* gaugeFactory(const QString&, QObject* object)
{
    // The host has no meta-object of its own: it is known by its type.
    auto* host = dynamic_cast<CControlHost*>(object);
    // Returning null leaves every other object to Qt's other factories.
    return host ? new CGaugeAccessible(host) : nullptr;
}

} // namespace

void install()
{
    // A static flag makes later calls do nothing, so each page may call install while the factory
    // stays registered once.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(gaugeFactory);
    }
}

QString zoneText(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("danger");
    case 2:
        return QStringLiteral("warning");
    case 3:
        return QStringLiteral("normal");
    default:
        return {};
    }
}

void describe(QWidget* gauge, const QString& name, const QString& value, int state)
{
    const QString zone = zoneText(state);
    gauge->setAccessibleName(name);
    gauge->setAccessibleDescription(zone.isEmpty() ? QString() : Translate(zone));
    gauge->setProperty(kValueProperty, value);
    // The value-change event is sent only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(gauge, value);
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace GaugeAccessible
