/*
 * "Setup System Logging" covers a data logging flag, two three-choice archive radio groups, an
 * interval stepped along the delay scale and a network alert log server that can be picked through
 * a find dialog. It registers no answer codes with start, which only sends 150; answers come
 * through the link's loggingReported signal with the 151 body. The interval lives in m_position,
 * and the edit only shows its text. settings reads the radios back, giving -1 for a group with
 * none checked.
 */
#include "settings/loggingsetupdlg.h"

#include "control/delayscale.h"
#include "control/spinbar.h"
#include "enginelink/engineconnection.h"
#include "shell/dialogcontrols.h"
#include "shell/sessionstate.h"
#include "shell/wirevalidators.h"
#include "systems/findserversdlg.h"
#include "ui_loggingsetupdlg.h"
#include "wire/wiremessage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

constexpr int kAlertLogService = 5;

// The three radios of a group have consecutive ids for choices 0, 1 and 2: 1078..1080 for the data
// archive and 1084..1086 for the event archive.
std::array<QRadioButton*, 3> radios(QWidget* dialog, int firstId)
{
    return {controlById<QRadioButton>(dialog, firstId),
            controlById<QRadioButton>(dialog, firstId + 1),
            controlById<QRadioButton>(dialog, firstId + 2)};
}

// Checks the radio of a choice; none for a choice outside them.
void checkChoice(const std::array<QRadioButton*, 3>& group, int choice)
{
    for (size_t i = 0; i < group.size(); ++i) {
        // Exclusive radios cannot all be unchecked while they are exclusive.
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(int(i) == choice);
        group[i]->setAutoExclusive(true);
    }
}

int checkedChoice(const std::array<QRadioButton*, 3>& group)
{
    // The first checked radio gives its index; with none checked the result is -1, which
    // loggingSetMessage sends unchanged.
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i]->isChecked())
            return int(i);
    }
    return LoggingSettings::kNoArchive;
}

} // namespace

CLoggingSetupDlg::CLoggingSetupDlg(EngineConnection* link, QWidget* parent)
    : CEngineSettingsDlg(link ? &link->dispatcher() : nullptr, parent)
{
    Ui::CLoggingSetupDlg ui;
    ui.setupUi(this);
    m_dataLogging = controlById<QCheckBox>(this, 1072);
    m_dataArchive = radios(this, 1078);
    m_eventArchive = radios(this, 1084);
    m_interval = controlById<QLineEdit>(this, 1092);
    m_intervalSpin = controlById<QScrollBar>(this, 1091);
    m_server = controlById<QLineEdit>(this, 1145);
    m_findEngine = controlById<QPushButton>(this, 1277);
    m_server->setMaxLength(LoggingSettings::kMaxServerLength);
    m_server->setValidator(WireValidators::text(m_server));
    // The scroll bar serves as a spin control; each step goes to stepInterval, which clamps the
    // position.
    useAsSpin(m_intervalSpin, [this](int step) { stepInterval(step); });
    connect(m_findEngine, &QPushButton::clicked, this, &CLoggingSetupDlg::findEngine);
    // A console on the local engine's shared memory has no alert log server to name.
    if (session().socketMode == 0) {
        ui.serverLabel->hide();
        m_server->hide();
        m_findEngine->hide();
    }
    // Defaults first: unchecked, no archive, position 1 and an empty server.
    showSettings(LoggingSettings());
    if (link) {
        // 151 and 152 stay with the link, which stores the server and reports the body.
        connect(link, &EngineConnection::loggingReported, this,
                [this](const QByteArray& body) { onAnswer(151, wire::view(body)); });
    }
    // An empty code list means the base registers no handlers, so answers arrive only through the
    // signal; the 151 passed to onAnswer is not used there.
    start({}, "150");
}

LoggingSettings CLoggingSetupDlg::settings() const
{
    LoggingSettings settings;
    settings.dataLogging = m_dataLogging->isChecked();
    settings.dataArchive = checkedChoice(m_dataArchive);
    // The position, not the edit's text, is the source of the interval, so the edit is never
    // parsed.
    settings.intervalPosition = m_position;
    settings.eventArchive = checkedChoice(m_eventArchive);
    settings.server = m_server->text();
    return settings;
}

void CLoggingSetupDlg::stepInterval(int step)
{
    // Example: at position 90, a step of +1 stays at 90.
    showInterval(limitedIntervalPosition(m_position + step));
}

void CLoggingSetupDlg::findEngine()
{
    CFindServersDlg find(this, kAlertLogService, true);
    // Cancelling the find dialog, or choosing no server, leaves the server edit as it was.
    if (find.exec() != QDialog::Accepted)
        return;
    if (const std::optional<QString> server = chosenServerText(find.results()))
        m_server->setText(*server);
}

void CLoggingSetupDlg::accept()
{
    // No value is refused, so no problem is passed and OK always sends and closes.
    sendOrShow(std::nullopt, loggingSetMessage(settings()));
}

void CLoggingSetupDlg::onAnswer(int, std::string_view rest)
{
    if (const std::optional<LoggingSettings> answer = parseLoggingAnswer(rest)) {
        showSettings(*answer);
        answerShown();
    }
}

QList<QWidget*> CLoggingSetupDlg::editingControls() const
{
    // The server controls stay in this list when they are hidden, so they are still enabled or
    // disabled, just not seen.
    QList<QWidget*> controls = {m_dataLogging, m_intervalSpin, m_server, m_findEngine};
    for (QRadioButton* radio : m_dataArchive)
        controls << radio;
    for (QRadioButton* radio : m_eventArchive)
        controls << radio;
    return controls;
}

void CLoggingSetupDlg::showSettings(const LoggingSettings& settings)
{
    m_dataLogging->setChecked(settings.dataLogging);
    checkChoice(m_dataArchive, settings.dataArchive);
    showInterval(settings.intervalPosition);
    checkChoice(m_eventArchive, settings.eventArchive);
    m_server->setText(settings.server);
}

void CLoggingSetupDlg::showInterval(int position)
{
    // The position is stored as given; callers pass clamped values, since parsing and stepInterval
    // clamp and the default is 1.
    m_position = position;
    m_interval->setText(DelayScale::positionText(position));
}
