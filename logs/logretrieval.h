#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class CLogService;
class CProgressDlg;
class QWidget;

// One load of the engine's data log (kind 0) or event log (kind 1) for a range of days:
// ask the engine for its file names, fetch each file that can hold days of the range
// into the console's temp folder, parse it and delete it. A progress dialog shows the
// steps and offers Cancel; the outcome's message is shown at the end.
class CLogRetrieval {
public:
    enum Status {
        Success = 0,
        NoAnswer = 1,
        Cancelled = 2,
        NoData = 3,
        ParseFailure = 4,
        InvalidName = 5,
        TransferFailure = 6,
    };
    enum Kind { DataLog = 0, EventLog = 1 };

    CLogRetrieval(CLogService& service, QWidget* owner, int kind);
    virtual ~CLogRetrieval();
    CLogRetrieval(const CLogRetrieval&) = delete;
    CLogRetrieval& operator=(const CLogRetrieval&) = delete;

    // Reads one fetched file; false when it cannot be read.
    virtual bool parseFile(const QString& path) = 0;
    // Whether a file (its name without the extension) can hold days of the range.
    virtual bool acceptFile(const QString& stem) const;

    // The range as two dates in the display format; false when either is no date.
    bool setRange(const QString& beginning, const QString& ending);
    void setDays(int firstDay, int lastDay);
    int firstDay() const { return m_firstDay; }
    int lastDay() const { return m_lastDay; }
    int kind() const { return m_kind; }

    // Runs the load (with the caller's progress dialog, or one of its own) and shows
    // the status's message; true for success.
    bool retrieve(CProgressDlg* progress = nullptr);
    Status status() const { return m_status; }
    const QStringList& fileList() const { return m_fileList; }

    // The engine's 381 while this retrieval is registered with the service.
    void onAnswer(std::string_view rest);

    // The message of a status, in English; empty for the statuses that show nothing.
    static QString statusText(Status status);

protected:
    // Reads a fetched file line by line (forEachFileLine), serving the event loop every
    // kLinesBetweenPauses lines, so that the console goes on answering however long the
    // file is; Cancel stops the reading. False when the file could not be read or the
    // reading was cancelled.
    bool readLines(const QString& path, const std::function<void(QStringView line)>& lineFn);

private:
    enum class Wait { Answered, NoAnswer, Cancelled };
    // Sends a request while registered for its 381 and waits for the answer.
    Wait ask(const QString& request);
    Wait waitForAnswer();
    // Whether the operator pressed Cancel, as the waits ask it.
    std::function<bool()> cancelled() const;
    void transferAndParse();
    // Fetches one file into path: true when it is there.
    std::optional<Status> fetch(const QString& name, const QString& path);

    CLogService& m_service;
    QPointer<QWidget> m_owner;
    int m_kind;
    int m_firstDay = 0;
    int m_lastDay = 0;
    Status m_status = NoAnswer;
    QStringList m_fileList;
    bool m_signal = false;
    bool m_awaitingList = false;
    QString m_answer;
    CProgressDlg* m_progress = nullptr;
};
