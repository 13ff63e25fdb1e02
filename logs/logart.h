#pragma once

#include <QColor>
#include <QImage>

// Pictures of the event categories: the legend's bitmaps (131 Critical, 132 Power,
// 154 Information, 155 Threshold) and the calendar's day styles, one colour per
// category bit.
namespace LogArt {

QColor categoryColour(int category);
// A square of the category's colour; nothing for an unknown bitmap.
QImage legendBitmap(int id, int size = 16);
// The picture of "Style<bits>": a band of each set category's colour.
QImage stylePicture(unsigned bits, int size = 32);

} // namespace LogArt
