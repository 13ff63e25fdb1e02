#pragma once

#include "pages/meterpageids.h"
#include "pages/thresholdzones.h"

#include <QDialog>

#include <array>
#include <string_view>

class CControlHost;
class MessageDispatcher;
class QLineEdit;
class QRadioButton;
class UpsDataModel;

// "Define Threshold Values": the zones of the variable a meter or text row shows, read
// from the engine (220 -> 221) and, when the operator is logged in, stored there with a
// threshold message. While it is open it takes the engine's threshold replies.
class CThresholdDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewId = 1004;
    static constexpr std::array<int, 4> kLayoutButtons{1178, 1179, 1180, 1181};
    static constexpr std::array<int, 4> kLayoutPictures{1174, 1175, 1176, 1177};

    CThresholdDlg(const UpsDataModel& model, MeterPageIds::Target target, bool loggedIn,
                  MessageDispatcher* dispatcher, QWidget* parent = nullptr);
    ~CThresholdDlg() override;

    // A threshold reply; false when it is another variable's.
    bool ApplyThresholds(std::string_view rest);
    void accept() override;

    int variable() const { return m_variable; }
    const ThresholdZones& zones() const { return m_zones; }
    // The edit of a layout's boundary (0 to 3); none where the layout has no such boundary.
    QLineEdit* boundaryEdit(int layout, int boundary) const;
    CControlHost* preview() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseLayout(int layout, bool fromPicture);
    void takeValues();
    void putValues();
    void refreshPreview();
    void releaseReplies();

    int m_variable = -1;
    ThresholdZones m_zones;
    MessageDispatcher* m_dispatcher;
};
