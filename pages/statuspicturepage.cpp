/*
 * Shows the UPS's power source and battery condition as one picture with a spoken description,
 * plus three text labels taken from the data model. The constructor requests the data from the
 * engine and draws what the model already holds. Each later Refresh redraws the picture only when
 * the source or the condition has changed, but rewrites the labels every time.
 */
#include "pages/statuspicturepage.h"

#include "enginelink/engineio.h"
#include "enginelink/upsdatamodel.h"
#include "shell/dialogcontrols.h"
#include "shell/elidedtext.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_statuspicturepage.h"

#include <QIcon>
#include <QLabel>

namespace {

QPixmap picture(int id, QSize size)
{
    return QIcon(QStringLiteral(":/pictures/%1.svg").arg(id)).pixmap(size);
}

} // namespace

int CStatusPicturePage::pictureFor(int powerSource, int batteryCondition)
{
    const bool good = batteryCondition == UpsStatus::kBatteryOk;
    switch (powerSource) {
    case 0:
        // Utility power gives 260 or 261 and battery power 258 or 259, the first of each pair
        // meaning a good battery; pictureText reads the same pairs back.
        return good ? 260 : 261;
    case 1:
        return good ? 258 : 259;
    default:
        return 0;
    }
}

QString CStatusPicturePage::pictureText(int picture)
{
    const bool battery = picture == 258 || picture == 259;
    const bool good = picture == 258 || picture == 260;
    return QStringLiteral("%1, %2").arg(
        Translate(battery ? "UPS is on battery" : "UPS is on utility power"),
        Translate(good ? "Battery is OK" : "Battery is low"));
}

CStatusPicturePage::CStatusPicturePage(const UpsDataModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    Ui::CStatusPicturePage().setupUi(this);
    m_picture = controlById<QLabel>(this, kPictureId);
    if (auto* meters = controlById<QLabel>(this, kMetersPictureId))
        meters->setPixmap(picture(282, meters->size()));
    TranslateWindow(this, true);
    enginelink::sendRequest("300");
    enginelink::sendRequest("206,Battery Age");
    enginelink::sendRequest("316");
    Refresh();
}

void CStatusPicturePage::Refresh()
{
    const int powerSource = m_model.status.onBattery;
    const int condition = m_model.status.batteryState;
    // Both last values start at -1, so the first call draws a picture unless the model also holds
    // -1, which pictureFor turns into no picture anyway.
    if (powerSource != m_lastPowerSource || condition != m_lastBatteryCondition) {
        m_lastPowerSource = powerSource;
        m_lastBatteryCondition = condition;
        // A picture id of 0 keeps the old pixmap, although the new values are still remembered.
        if (const int id = pictureFor(powerSource, condition); id && m_picture) {
            m_picture->setPixmap(picture(id, m_picture->size()));
            m_shownPicture = id;
            // What the picture shows, in words, for those who do not see it.
            m_picture->setAccessibleName(pictureText(id));
        }
    }
    const std::pair<int, const QString*> texts[] = {{kBatteryAgeId, &m_model.batteryAge},
                                                    {kManufacturerId, &m_model.manufacturer},
                                                    {kUpsModelId, &m_model.upsModel}};
    // Labels that are missing are skipped; the texts are rewritten on every call, even when the
    // picture is unchanged.
    for (const auto& [id, text] : texts) {
        if (auto* label = controlById<QLabel>(this, id))
            setElidedText(label, *text);
    }
}
