/*
 * Resizes the page now and activates its layout at once, so the list's width is final before it is
 * read.
 */
#include "pages/pagelist.h"

#include <QFrame>
#include <QLayout>

namespace PageList {

int clientWidthInFrame(QWidget* page, QFrame* list)
{
    if (const QWidget* frame = page->parentWidget())
        page->resize(frame->contentsRect().size());
    if (page->layout())
        page->layout()->activate();
    return list->width() - 2 * list->frameWidth();
}

} // namespace PageList
