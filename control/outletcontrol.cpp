/*
 * Makes the outlet page's decisions from plain values, without a window: which rows a click
 * selects, whether the buttons work, which command a button sends after its questions, and where
 * the picture's bitmaps and labels go. The page passes the Controllable column texts to the first
 * two functions. It passes a Target built from its selection to commandFor, and its frame size to
 * layoutPicture.
 */
#include "control/outletcontrol.h"

#include "platform/system/decimal.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"

#include <algorithm>

namespace OutletControl {

namespace {

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

QString outletCommand(const char* form, const QString& identifier)
{
    // The form's %d takes platform::leadingInt of the identifier.
    return QString::asprintf(form, platform::leadingInt(identifier));
}

} // namespace

QList<bool> selectionAfterClick(const QStringList& controllable, int clicked, bool clickedSelected)
{
    QList<bool> selected(controllable.size(), false);
    // A click off the rows (-1) or past them selects nothing.
    if (clicked < 0 || clicked >= controllable.size())
        return selected;
    const QString& text = controllable[clicked];
    if (text == kNo)
        return selected;
    // A row of its own, or one with no text, follows only its own selection. Any other text is a
    // group name, and every row with the same text takes the clicked row's selection. Example:
    // clicking one "Group 2" row selects all "Group 2" rows and clears every other row.
    if (text == kYes || text.isEmpty()) {
        selected[clicked] = clickedSelected;
        return selected;
    }
    for (int row = 0; row < controllable.size(); ++row)
        selected[row] = controllable[row] == text && clickedSelected;
    return selected;
}

bool buttonsEnabled(const QStringList& controllable, int clicked)
{
    if (clicked < 0 || clicked >= controllable.size())
        return false;
    return !controllable[clicked].isEmpty() && controllable[clicked] != kNo;
}

QString commandFor(Button button, const Target& target, const OutletConfiguration& outlets,
                   const Ask& ask)
{
    const auto yes = [&](const QString& text) { return ask(text) == GwMessageBox::IdYes; };
    // Turning power off can stop a server: Off and Recycle name what they act on and
    // where, whatever the selection.
    const QString& system = target.systemName;
    // With the output row clicked, each button acts on all outlets whatever is selected, and every
    // case of this switch returns.
    if (target.outputRow) {
        switch (button) {
        case Button::On:
            return yes(Translate("This will turn on all outlets.  Do you wish to continue?"))
                       ? QStringLiteral("Turn All Outlets On")
                       : QString();
        case Button::Off:
            return yes(Translate("This will turn off all outlets of %1.  Do you wish to continue?")
                           .arg(system))
                       ? QStringLiteral("Turn All Outlets Off")
                       : QString();
        case Button::Recycle:
            return yes(Translate("This will recycle all outlets of %1.  Do you wish to continue?")
                           .arg(system))
                       ? QStringLiteral("Cycle All Outlets")
                       : QString();
        }
    }
    // Several selected rows are confirmed once here, so the per-outlet questions below ask only
    // when exactly one row is selected.
    if (target.selectedCount > 1) {
        const QString question =
            button == Button::On ? QStringLiteral("%1  %2").arg(
                                       Translate("This will turn on all highlighted outlets."),
                                       Translate("Do you wish to continue?"))
            : button == Button::Off
                ? Translate("This will turn off all highlighted outlets of %1.  Do you wish to "
                            "continue?")
                      .arg(system)
                : Translate("This will cycle all highlighted outlets of %1.  Do you wish to "
                            "continue?")
                      .arg(system);
        if (!yes(question))
            return {};
    }
    if (target.selectedCount < 1)
        return {};
    const int controllable = outlets.outputControllable;
    const int output = outlets.outputState;
    const bool single = target.selectedCount == 1;
    const QString outlet =
        target.firstName.isEmpty()
            ? target.firstIdentifier
            : QStringLiteral("%1 (%2)").arg(target.firstIdentifier, target.firstName);
    // Whatever the count, the outlet commands name only the first selected outlet; per OutletInfo,
    // outlets of a shared control group switch together.
    switch (button) {
    case Button::On:
        // A controllable value other than 0 and 1 turns the outlet on without a look at
        // the output.
        if (controllable != 1 || output == 1)
            return outletCommand("Turn Outlet %d On", target.firstIdentifier);
        // With controllable 1 and the output not on, the outlet's own command is not sent. Output
        // 0 offers turning on all outlets instead, and an unknown output state sends nothing.
        if (output == 0 &&
            yes(Translate("UPS output is currently turned off.  Do you wish to turn on UPS "
                          "output (this will turn on all outlets)?")))
            return QStringLiteral("Turn All Outlets On");
        return {};
    case Button::Off:
        if (single &&
            !yes(Translate("This will turn off outlet %1 of %2.  Do you wish to continue?")
                     .arg(outlet, system)))
            return {};
        return outletCommand("Turn Outlet %d Off", target.firstIdentifier);
    case Button::Recycle:
        // Recycle goes ahead only when the output is not controllable (0) or is on (1). Example:
        // controllable 1 with output 0 asks nothing and sends nothing.
        if (controllable != 0 && output != 1)
            return {};
        if (single && !yes(Translate("This will recycle outlet %1 of %2.  Do you wish to continue?")
                               .arg(outlet, system)))
            return {};
        return outletCommand("Cycle Outlet %d", target.firstIdentifier);
    }
    return {};
}

Picture layoutPicture(const OutletConfiguration& outlets, QSize frame)
{
    Picture picture;
    // Clamping keeps at least one row and column, so a grid of 0 never divides by zero below.
    picture.rows = std::clamp(outlets.rows, 1, 6);
    picture.columns = std::clamp(outlets.columns, 1, 6);
    // Both sides up to 3 give 64, either side above 4 gives 32, and a largest side of exactly 4
    // gives 48.
    if (picture.rows <= 3 && picture.columns <= 3) {
        picture.size = 64;
        picture.bitmapId = 238;
    } else if (picture.rows > 4 || picture.columns > 4) {
        picture.size = 32;
        picture.bitmapId = 236;
    } else {
        picture.size = 48;
        picture.bitmapId = 237;
    }
    const int cellWidth = frame.width() / picture.columns;
    const int cellHeight = frame.height() / picture.rows;
    const int left = std::max(0, (cellWidth - picture.size) / 2);
    // The free height splits into three gaps: above the bitmap, between bitmap and label, and
    // below the 16-high label. Example: a 300 x 200 frame with 2 x 2 cells gives 150 x 100 cells,
    // left (150-64)/2 = 43 and gap (100-64-16)/3 = 6. The label then sits at x 55, y 76.
    const int gap = std::max(0, (cellHeight - picture.size - 16) / 3);
    for (int r = 0; r < picture.rows; ++r) {
        for (int c = 0; c < picture.columns; ++c) {
            PictureCell cell;
            const QPoint origin(c * cellWidth, r * cellHeight);
            cell.bitmap = QRect(origin + QPoint(left, gap), QSize(picture.size, picture.size));
            cell.labelRect =
                QRect(origin + QPoint((cellWidth - 40) / 2, picture.size + 2 * gap), QSize(40, 16));
            picture.cells.append(cell);
        }
    }
    // Outlets take the cells in order, across the rows or down the columns.
    const int capacity = picture.rows * picture.columns;
    for (int k = 0; k < outlets.outlets.size() && k < capacity; ++k) {
        // Example with 2 rows and 3 columns and k = 4: across gives row 1, column 1, while down
        // gives row 0, column 2. Outlets beyond the capacity get no cell, and cells without an
        // outlet keep an empty label.
        const int r = outlets.fillAcross ? k / picture.columns : k % picture.rows;
        const int c = outlets.fillAcross ? k % picture.columns : k / picture.rows;
        PictureCell& cell = picture.cells[r * picture.columns + c];
        cell.label = outlets.outlets[k].identifier;
        cell.hidden = !outlets.outlets[k].shown();
    }
    return picture;
}

} // namespace OutletControl
