#pragma once

#include <QString>

class QWidget;

// What assistive technology learns of a gauge on a meter page: the name of the variable it
// shows, its value with units, and its zone ("normal", "warning" or "danger") as its
// description. The page tells it on every refresh; the gauge's accessible interface
// (role Indicator) answers from it.
namespace GaugeAccessible {

// Makes the accessible interface answer for gauges; the meter pages call it once.
void install();
// The gauge's name, value text and zone; state is the variable's state (1 danger,
// 2 warning, 3 normal, other: no zone).
void describe(QWidget* gauge, const QString& name, const QString& value, int state);
// The English word of a state's zone (translated when shown), empty for none.
QString zoneText(int state);

} // namespace GaugeAccessible
