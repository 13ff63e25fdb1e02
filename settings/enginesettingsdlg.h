#pragma once

#include "settings/settingstext.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <optional>
#include <string>
#include <string_view>

class MessageDispatcher;
class QPushButton;

// What the dialogs that show and change settings kept by the engine have in common.
// `start` translates the dialog, applies the caption rule, takes over the answer codes
// while the dialog is open and asks the engine, with the wait cursor until the first
// answer (or the dialog's end). Without a log-in the editing controls and OK stay
// disabled; "Cancel" always works.
class CEngineSettingsDlg : public QDialog {
    Q_OBJECT
public:
    ~CEngineSettingsDlg() override;

    // Whether the first answer is still awaited.
    bool waiting() const { return m_waiting; }

protected:
    // The dispatcher may be null (no engine link): nothing is asked, nothing arrives.
    CEngineSettingsDlg(MessageDispatcher* dispatcher, QWidget* parent);

    // Call at the end of the subclass's constructor, once its controls exist.
    void start(const QList<int>& answerCodes, std::string_view request);
    // An answer arrived for one of the codes given to `start`. Called from inside the
    // engine link's handler: never open a modal box from here.
    virtual void onAnswer(int code, std::string_view rest) = 0;
    // The controls that change something; enabled only for a logged-in operator.
    virtual QList<QWidget*> editingControls() const = 0;

    // Enables the editing controls and OK when the operator is logged in, else disables
    // them.
    void enableEditing();
    // Ends the wait cursor (at the first answer, or when the dialog ends).
    void endWait();
    // An answer has filled the fields: the wait ends and the editing controls and OK
    // follow the log-in state again.
    void answerShown();
    // Tells the operator what to correct and puts the focus on that control.
    void showProblem(const InputProblem& problem);
    // Sends a set message to the engine.
    static void send(std::string_view message);
    // The end of OK: with a problem the operator is told and the dialog stays open,
    // otherwise the set message is sent and the dialog closes.
    void sendOrShow(const std::optional<InputProblem>& problem, const QByteArray& message);
    static bool loggedIn();

    QPushButton* okButton() const;

private:
    void releaseAnswers();

    MessageDispatcher* m_dispatcher;
    QList<int> m_answerCodes;
    bool m_waiting = false;
};
