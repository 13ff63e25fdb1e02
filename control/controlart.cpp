#include "control/controlart.h"

#include <QIcon>
#include <QPixmap>

// The resources live in this static library; they are registered on first use.
static void initControlResources()
{
    Q_INIT_RESOURCE(control);
}

namespace ControlArt {

namespace {

QImage render(const QString& path, int size)
{
    initControlResources();
    return QIcon(path).pixmap(size, size).toImage();
}

} // namespace

QImage icon(int id)
{
    return render(QStringLiteral(":/control/icon%1.svg").arg(id), 16);
}

QImage bitmap(int id, int size)
{
    return render(QStringLiteral(":/control/bitmap%1.svg").arg(id), size);
}

} // namespace ControlArt
