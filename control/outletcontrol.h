#pragma once

#include "control/outletconfiguration.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What the outlet page decides without its window: the selection of a click, the
// buttons, the command a button sends and the picture of the receptacles.
namespace OutletControl {

// The rows' "Controllable" texts (row 0 is the UPS output): whether each row is to be
// selected after a click on a row whose selection is now clickedSelected. A group is
// selected as a whole; a row that is not controllable cannot be selected.
QList<bool> selectionAfterClick(const QStringList& controllable, int clicked, bool clickedSelected);
// On, Off and Recycle are enabled for a clicked row that can be switched.
bool buttonsEnabled(const QStringList& controllable, int clicked);

enum class Button { On, Off, Recycle };

// The selection when a button is pressed.
struct Target {
    bool outputRow = false; // the last clicked row is "UPS Output"
    int selectedCount = 0;
    QString firstIdentifier; // of the first selected row
    QString firstName;       // of the first selected row's outlet; may be empty
    QString systemName;      // where the outlets are, as the questions name it
};

// The command name that a button sends, asking the operator where the action needs a
// confirmation (ask gets the translated question and returns the message box's answer);
// empty when nothing is sent. Off and Recycle always ask, naming the outlet (or all
// outlets, or the highlighted ones) and the system.
using Ask = std::function<int(const QString& text)>;
QString commandFor(Button button, const Target& target, const OutletConfiguration& outlets,
                   const Ask& ask);

// The picture of the receptacles in a frame: a grid of at most 6 x 6 cells, each with a
// bitmap and a label below it.
struct PictureCell {
    QString label;       // the outlet's identifier, or empty
    bool hidden = false; // the outlet is not shown
    QRect bitmap;        // in frame coordinates
    QRect labelRect;
};
struct Picture {
    int rows = 0;
    int columns = 0;
    int size = 0;             // of the bitmaps: 32, 48 or 64
    int bitmapId = 0;         // 236, 237 or 238
    QList<PictureCell> cells; // row by row
};
Picture layoutPicture(const OutletConfiguration& outlets, QSize frame);

} // namespace OutletControl
