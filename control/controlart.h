#pragma once

#include <QImage>

// The pictures of the control dialogs and pages, by their resource numbers.
namespace ControlArt {

// A 16 x 16 icon (242 command parameter; 156, 155, 153, 151 outlet states).
QImage icon(int id);
// A square bitmap drawn at size pixels (236, 237, 238 receptacles).
QImage bitmap(int id, int size);

} // namespace ControlArt
