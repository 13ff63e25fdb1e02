#pragma once

#include <QDialog>
#include <QString>

class EngineConnection;
class QLabel;
class QLineEdit;

// The Log In dialog: the small form asks for name and password; the larger one also
// shows a message (why the log-in is offered, or that the last attempt failed). It
// stays open while the engine checks the credentials; the engine's answer ends it.
class CLogInDlg : public QDialog {
    Q_OBJECT
public:
    // The small form ends with this when the engine refused the credentials.
    static constexpr int kRefused = 4;
    static constexpr int kMaxField = 20;

    // The message is shown as given (already translated); without one the small form opens.
    CLogInDlg(EngineConnection& connection, const QString& message, QWidget* parent = nullptr);
    ~CLogInDlg() override;

    // Shows the dialog modally and gives how it ended.
    static int run(EngineConnection& connection, const QString& message, QWidget* parent);
    // The menu's log-in: the dialog, and the larger one again after a refusal. The
    // result is how the last dialog ended (1 logged in, 0 cancelled, 5 closed by the
    // console).
    static int offer(EngineConnection& connection, const QString& message, QWidget* parent);
    // Ends an open Log In dialog with the result (5 when the console closes its dialogs).
    static void closeOpen(int result);

    bool isLarge() const { return m_large; }
    // The text that stops a log-in before anything is sent, or nothing when it can go.
    static QString missingField(const QString& name, const QString& password);

    // OK: checks the fields and sends the log-in.
    void submit();
    // The engine's answer: accepted ends the dialog; refused ends the small form and
    // makes the larger one ask again.
    void answered(bool accepted);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QString message() const;

private:
    EngineConnection& m_connection;
    bool m_large;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_message = nullptr;
};
