/*
 * Loads the state icons for the pages' lists from linked-in SVG resources, each rendered at 16 x
 * 16 pixels.
 */
#include "pages/stateicons.h"

#include <QImageReader>

// The artwork lives in a static library; naming it here keeps it linked in.
static void initStateArtwork()
{
    Q_INIT_RESOURCE(pageart);
}

namespace StateIcons {

QList<int> variablesPageIds()
{
    return {242, 243, 244, 242, 241, 240};
}

QList<int> alarmsPageIds()
{
    return {242, 243, 244, 239, 241, 240};
}

QList<QImage> images(const QList<int>& resourceIds)
{
    initStateArtwork();
    QList<QImage> icons;
    for (const int id : resourceIds) {
        QImageReader reader(QStringLiteral(":/state/%1.svg").arg(id));
        reader.setScaledSize(QSize(kSize, kSize));
        QImage icon = reader.read();
        // A resource that cannot be read still takes its place as a transparent icon, so a colour
        // index stays the index of its image.
        if (icon.isNull()) {
            icon = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
        }
        icons.append(icon);
    }
    return icons;
}

int imageOfColour(int colour)
{
    // For example, 5 gives 5, while 6 or -1 give -1.
    return colour >= 0 && colour < kColourCount ? colour : -1;
}

} // namespace StateIcons
