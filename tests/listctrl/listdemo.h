#pragma once

#include <QFont>
#include <QImage>
#include <QList>

class CListCtrlExt;

// DejaVu Sans at a pixel size, loaded from its file so that pixels and printouts do
// not depend on the machine's fonts. Returns a font of another family when the file
// is missing; tests check the family.
QFont DejaVuSans(int pixelSize);

// Small images drawn here: coloured discs (small images) and boxes (state images).
QList<QImage> DemoSmallImages();
QList<QImage> DemoStateImages();

// Fills a list with a heading row and rows that show every cell kind: labels with
// state and small images, check, button, choice and editable cells, a shaded column,
// centred and right-aligned columns and a text too wide for its column.
void FillDemoList(CListCtrlExt& list);
