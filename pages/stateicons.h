#pragma once

#include <QImage>
#include <QList>

// The 16 x 16 icons that show a state or a colour index in the pages' lists. A colour
// index (0 to 5) picks the icon at that place of a page's image list.
namespace StateIcons {

constexpr int kSize = 16;
constexpr int kColourCount = 6;

// Icon resources by colour index: the Variables and Events pages show colour 3 blank,
// the Alarms page shows it as a green square.
QList<int> variablesPageIds(); // 242, 243, 244, 242, 241, 240
QList<int> alarmsPageIds();    // 242, 243, 244, 239, 241, 240

// The icons of the resources, in order; a resource that cannot be read gives a blank icon.
QList<QImage> images(const QList<int>& resourceIds);

// The image index of a colour index: itself, or -1 (no icon) outside 0 to 5.
int imageOfColour(int colour);

} // namespace StateIcons
