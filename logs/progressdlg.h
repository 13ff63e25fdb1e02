#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

// "Processing...": a text line, a progress bar and Cancel, shown without blocking while
// a log is fetched. Its owner is disabled while it is shown. Cancel only raises a flag,
// which the work asks for between its steps.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* owner);
    ~CProgressDlg() override;

    void setText(const QString& text);
    QString text() const;
    void setRange(int low, int high);
    void setStep(int step) { m_step = step; }
    void setPosition(int position);
    void stepIt();
    int position() const;
    int maximum() const;

    // Serves what waits in the event loop (Cancel among it), then gives the flag and
    // clears it.
    bool checkCancel();
    // The flag as it is, for waits that serve the event loop themselves.
    bool cancelRequested() const { return m_cancelled; }
    // Raises the flag as Cancel does.
    void cancel() { m_cancelled = true; }

protected:
    void reject() override;

private:
    QPointer<QWidget> m_owner;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    int m_step = 10;
    bool m_cancelled = false;
};
