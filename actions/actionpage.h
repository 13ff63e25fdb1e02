#pragma once

#include "actions/actionmessages.h"
#include "actions/shutdowntiming.h"

#include <QDialog>
#include <QList>

class EventTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;

// What an action page needs of the Event Manager that created it.
class ActionPageOwner {
public:
    virtual ~ActionPageOwner() = default;
    virtual void EnableApply(bool on) = 0;
    virtual void EnableOK(bool on) = 0;
    virtual bool IsApplyEnabled() const = 0;
    // Asks for a kind's settings of an event (-1: the selected one).
    virtual void Request(quint32 kind, int event) = 0;
    // An engine below level 2 keeps its switches for all events to itself.
    virtual bool OldEngine() const = 0;
    // The shutdown tab's pages as the timing check sees them.
    virtual ShutdownTimingFacts ShutdownFacts() const = 0;
    // The shared event table the pages read and write the events' flags in.
    virtual EventTable* Events() const = 0;
    // A page put its boxes into the shared state.
    virtual void FlagsStored(int event) = 0;
};

// The frame every action page shares: the disable-all box (1196) that switches the kind
// off for all events, the Enabled box (1194) for the selected event, and the kind's own
// settings below them. A page is read-only until its first reply and without log-in.
class CActionPage : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        const char* turnOff; // asked before the kind is switched off for all events
        const char* turnOn;
    };

    ~CActionPage() override;

    quint32 kind() const { return m_kind; }
    // The reply (or an old engine's fields) of the last request has been loaded.
    bool loaded() const { return m_loaded; }

    virtual void EnableInputs(bool on);
    virtual void InitControls() {}
    virtual void MarkChanged();
    virtual bool CheckValues() { return true; }
    virtual bool CheckShutdownTiming() { return true; }
    virtual bool CheckAllEventsSwitch();
    virtual bool ConfirmWarning(const char* text);
    virtual void EnableEventPart(bool on);
    virtual void EnableDetails(bool on) { Q_UNUSED(on); }
    virtual void Request(int event);
    QCheckBox* EnabledBox() const { return m_enabled; }
    QCheckBox* DisableAllBox() const { return m_disableAll; }

    // One reply's settings, then the boxes from the shared state.
    virtual void LoadReply(const ActionMessage& reply);
    // Both boxes from the shared state; the inputs open when the operator is logged in.
    virtual void LoadState(int event);
    // The Enabled box from the shared state (another console changed the event's flags).
    void RefreshEnabledBox(int event);
    // The controls' values (delays in seconds).
    struct Values {
        bool disabledForAll = false;
        bool enabled = false;
        ActionSettings settings;
    };
    Values ReadValues() const;
    // Puts the boxes into the shared state and sends the kind's save.
    virtual void Save(int event);
    // Only the boxes into the shared state (what every save starts with).
    void StoreBoxes(int event, const Values& values);

protected:
    CActionPage(ActionPageOwner& owner, quint32 kind, Texts texts, QWidget* parent);
    // The common initialisation, once the subclass has set up its controls.
    void initialise();
    virtual ActionSettings settings() const { return {}; }
    // Puts a reply's settings into the controls.
    virtual void showSettings(const ActionSettings& settings) { Q_UNUSED(settings); }
    void onDisableAllClicked();
    void onEnabledClicked();

    ActionPageOwner& m_owner;

private:
    quint32 m_kind;
    Texts m_texts;
    QCheckBox* m_disableAll = nullptr;
    QCheckBox* m_enabled = nullptr;
    bool m_loaded = false;
    bool m_disabledForAll = false;
};

// A page with delays on the delay scale (spins of positions 0..750 beside a read-out)
// and texts.
class CDelayActionPage : public CActionPage {
    Q_OBJECT
public:
    struct Delay {
        int spin;
        int readout;
        int style; // 0 first or single delay ("0 Seconds"), 1 interval ("None")
    };
    struct Edit {
        int id;
        int maxLength; // what the operator may type; kWholeReplyText takes any reply whole
        bool digitsOnly = false;
    };
    // A text as long as a reply can carry.
    static constexpr int kWholeReplyText = kMaxReplyText;

    void InitControls() override;
    void EnableDetails(bool on) override;
    void ShowDelay(QLabel* readout, int position, int style);
    void OnDelaySpin(int index);
    // The spin and read-out of delay i, and edit i, in wire order.
    QScrollBar* spin(int i) const { return m_delays.value(i).spin; }
    QLabel* readout(int i) const { return m_delays.value(i).readout; }
    QLineEdit* edit(int i) const { return m_edits.value(i).edit; }

protected:
    CDelayActionPage(ActionPageOwner& owner, quint32 kind, Texts texts, QWidget* parent);
    // Finds the controls; details are the ids EnableDetails switches.
    void setUpControls(const QList<Delay>& delays, const QList<Edit>& edits);
    ActionSettings settings() const override;
    void showSettings(const ActionSettings& settings) override;

private:
    struct DelayControls {
        QScrollBar* spin = nullptr;
        QLabel* readout = nullptr;
        int style = 0;
    };
    // An edit with the reply's text and what the edit showed of it: an edit with a limit
    // shows a longer text cut, and the text goes back whole unless the operator changed it.
    struct EditControls {
        QLineEdit* edit = nullptr;
        QString replied;
        QString shown;
    };
    QList<DelayControls> m_delays;
    QList<EditControls> m_edits;
};

// A shutdown page: one delay, and the timing check across the shutdown tab.
class CShutdownActionPage : public CDelayActionPage {
    Q_OBJECT
public:
    void MarkChanged() override;
    bool CheckShutdownTiming() override;
    int DelayPosition() const;
    // Whether the shutdown would happen, and after which delay.
    ShutdownPageFacts Facts() const;

protected:
    CShutdownActionPage(ActionPageOwner& owner, quint32 kind, Texts texts, QWidget* parent);
};
