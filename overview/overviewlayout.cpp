/*
 * Reads and writes the Systems Overview window's layout in the console settings file: the geometry
 * as Base64, the column widths as a comma-separated list, and the notification switch. Reading
 * works from one snapshot of the file. Saving applies all keys as one batch and logs the error
 * when the write fails.
 */
#include "overview/overviewlayout.h"

#include "platform/profile/profilefile.h"
#include "shell/consolesettings.h"

#include <QLoggingCategory>
#include <QStringList>

namespace overview {

namespace {

Q_LOGGING_CATEGORY(lcLayout, "gw.console")

const QString kSection = QStringLiteral("Systems Overview");

} // namespace

OverviewLayout readOverviewLayout(const ConsoleSettings& settings)
{
    const platform::ProfileSnapshot file = platform::ProfileFile(settings.path()).snapshot();
    OverviewLayout layout;
    layout.geometry = QByteArray::fromBase64(
        file.readString(kSection, QStringLiteral("Geometry"), {}, 4096).toLatin1());
    const QString widths = file.readString(kSection, QStringLiteral("Columns"), {}, 1024);
    // SkipEmptyParts drops empty entries, so "120,,80" gives 120 and 80.
    for (const QString& width : widths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int w = width.trimmed().toInt(&ok);
        // Parsing stops at the first bad entry and keeps what came before it: "120,abc,80" gives
        // only 120. Values outside 0..10000 and entries beyond kMaxColumns stop it the same way.
        if (!ok || w < 0 || w > 10000 || layout.columnWidths.size() >= OverviewLayout::kMaxColumns)
            break;
        layout.columnWidths.append(w);
    }
    layout.notifications = file.readString(kSection, QStringLiteral("Notifications"),
                                           QStringLiteral("1")) != QLatin1String("0");
    return layout;
}

bool saveOverviewLayout(const ConsoleSettings& settings, const OverviewLayout& layout)
{
    if (settings.isReadOnly())
        return false;
    QStringList widths;
    for (int w : layout.columnWidths)
        widths.append(QString::number(w));
    platform::ProfileFile::Batch batch;
    batch
        .setString(kSection, QStringLiteral("Geometry"),
                   QString::fromLatin1(layout.geometry.toBase64()))
        .setString(kSection, QStringLiteral("Columns"), widths.join(QLatin1Char(',')))
        .setInt(kSection, QStringLiteral("Notifications"), layout.notifications ? 1 : 0);
    platform::ProfileFile file(settings.path());
    if (file.apply(batch))
        return true;
    qCWarning(lcLayout) << "Systems Overview layout not saved:" << file.errorString();
    return false;
}

} // namespace overview
