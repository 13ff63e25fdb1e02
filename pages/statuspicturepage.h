#pragma once

#include <QWidget>

class QLabel;
class UpsDataModel;

// The Summary tab for a UPS that reports no measurements: one picture of the power
// source and the battery, and the battery age, manufacturer and model.
class CStatusPicturePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureId = 1301;
    static constexpr int kMetersPictureId = 1302;
    static constexpr int kBatteryAgeId = 1307;
    static constexpr int kManufacturerId = 1308;
    static constexpr int kUpsModelId = 1309;

    // The picture of a power source (0 utility, 1 battery) and battery condition (-1
    // good, anything else low); 0 for any other power source.
    static int pictureFor(int powerSource, int batteryCondition);
    // The picture's words (its accessible name): the power source and the battery.
    static QString pictureText(int picture);

    // Asks the engine for the status, the battery age and the model, and shows what the
    // model holds meanwhile.
    explicit CStatusPicturePage(const UpsDataModel& model, QWidget* parent = nullptr);

    void Refresh();
    // The picture shown, 0 before the first.
    int shownPicture() const { return m_shownPicture; }

private:
    const UpsDataModel& m_model;
    QLabel* m_picture = nullptr;
    int m_lastPowerSource = -1;
    int m_lastBatteryCondition = -1;
    int m_shownPicture = 0;
};
