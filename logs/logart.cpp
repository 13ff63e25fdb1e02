/*
 * Draws the small pictures for event categories: a legend square for each known bitmap id and a
 * calendar picture split into vertical bands, one for each set category bit. categoryColour
 * supplies the colours for both, so legend and calendar match.
 */
#include "logs/logart.h"

#include "logs/loglines.h"

#include <QPainter>

namespace LogArt {

QColor categoryColour(int category)
{
    // Any category other than the three named cases, including kCategoryInformation, gets the
    // blue.
    switch (category) {
    case kCategoryCritical:
        return QColor(230, 80, 70);
    case kCategoryPower:
        return QColor(245, 190, 60);
    case kCategoryThreshold:
        return QColor(90, 180, 90);
    default:
        return QColor(90, 140, 230);
    }
}

QImage legendBitmap(int id, int size)
{
    int category = -1;
    switch (id) {
    case 131:
        category = kCategoryCritical;
        break;
    case 132:
        category = kCategoryPower;
        break;
    case 154:
        category = kCategoryInformation;
        break;
    case 155:
        category = kCategoryThreshold;
        break;
    default:
        return {};
    }
    // The transparent fill leaves a margin; with a one-pixel pen, the outlined square covers
    // pixels 1 to size-2, for example 1 to 14 at size 16.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(categoryColour(category));
    p.drawRect(1, 1, size - 3, size - 3);
    return image;
}

QImage stylePicture(unsigned bits, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    int count = 0;
    // The set bits from kCategoryInformation to kCategoryThreshold are counted to size the bands;
    // bits outside that span are ignored.
    for (int category = kCategoryInformation; category <= kCategoryThreshold; ++category)
        count += (bits & categoryBit(category)) != 0;
    // With no category set, the picture stays fully transparent.
    if (count == 0)
        return image;
    // Bands side by side, light enough for the day's number drawn over them.
    const double width = double(size) / count;
    // Bands use fractional widths so they fill the square exactly; three categories at size 32
    // give bands of about 10.67 pixels, in category order.
    int band = 0;
    for (int category = kCategoryInformation; category <= kCategoryThreshold; ++category) {
        if (!(bits & categoryBit(category)))
            continue;
        QColor colour = categoryColour(category);
        colour.setAlpha(170);
        p.fillRect(QRectF(band * width, 0, width, size), colour);
        ++band;
    }
    return image;
}

} // namespace LogArt
