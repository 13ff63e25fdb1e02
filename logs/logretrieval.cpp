/*
 * Drives one load of log files from the engine. retrieve asks for the list of files of its kind;
 * transferAndParse fetches each accepted file into the temp folder, hands it to the subclass's
 * parseFile and deletes it. Requests go out through ask, which registers the object with the
 * service and waits until onAnswer sets m_signal. m_awaitingList tells onAnswer whether the body
 * is the file list or a copy result. m_status carries the outcome through these steps, and
 * retrieve shows its text at the end.
 */
#include "logs/logretrieval.h"

#include "logs/logfilerules.h"
#include "logs/loglines.h"
#include "logs/logservice.h"
#include "logs/progressdlg.h"
#include "shell/datedisplay.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/sessionstate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kRetrievingText = "Retrieving and analyzing data...";
} // namespace

CLogRetrieval::CLogRetrieval(CLogService& service, QWidget* owner, int kind)
    : m_service(service), m_owner(owner), m_kind(kind)
{}

CLogRetrieval::~CLogRetrieval()
{
    m_service.unregisterRetrieval(this);
}

bool CLogRetrieval::acceptFile(const QString& stem) const
{
    return logfiles::acceptFile(stem, m_firstDay, m_lastDay);
}

bool CLogRetrieval::setRange(const QString& beginning, const QString& ending)
{
    const int format = session().display.dateFormat;
    const auto first = DateDisplay::shownToDate(beginning, format, format);
    const auto last = DateDisplay::shownToDate(ending, format, format);
    // If either date fails, the days stay as they were.
    if (!first || !last)
        return false;
    setDays(logfiles::dayKey(*first), logfiles::dayKey(*last));
    return true;
}

void CLogRetrieval::setDays(int firstDay, int lastDay)
{
    m_firstDay = firstDay;
    m_lastDay = lastDay;
}

QString CLogRetrieval::statusText(Status status)
{
    switch (status) {
    case NoAnswer:
        return QStringLiteral(GW_TEXT("The server is not responding...."));
    case NoData:
        return QStringLiteral(
            GW_TEXT("There is no data available on the server in the specified range."));
    case ParseFailure:
    case InvalidName:
        return QStringLiteral(GW_TEXT("Invalid data format encountered in data files"));
    case TransferFailure:
        return QStringLiteral(GW_TEXT("The server has failed to retrieve the specified data."));
    // Success, Cancelled and any other status give an empty text, so retrieve shows no message for
    // them.
    default:
        return {};
    }
}

bool CLogRetrieval::retrieve(CProgressDlg* progress)
{
    // A progress dialog is made only when the caller passes none, and it is destroyed before the
    // message box appears.
    std::unique_ptr<CProgressDlg> own;
    if (!progress)
        own = std::make_unique<CProgressDlg>(m_owner);
    m_progress = progress ? progress : own.get();
    m_progress->setText(Translate(kRetrievingText));

    // NoAnswer remains when the request could not be sent or the wait ended without an answer.
    // onAnswer replaces it, and a cancel overrides both.
    m_status = NoAnswer;
    m_fileList.clear();
    m_awaitingList = true;
    const Wait waited = ask(QStringLiteral("380,%1,0").arg(m_kind));
    if (waited == Wait::Cancelled)
        m_status = Cancelled;
    if (m_status == Success)
        transferAndParse();

    own.reset();
    m_progress = nullptr;
    if (const QString text = statusText(m_status); !text.isEmpty())
        GwMessageBox::show(Translate(text), m_owner);
    return m_status == Success;
}

void CLogRetrieval::onAnswer(std::string_view rest)
{
    const QString body = QString::fromLatin1(rest.data(), qsizetype(rest.size()));
    if (m_awaitingList) {
        // Empty names are skipped: "a.log,,b.log" gives two files, and an empty body gives NoData.
        m_fileList = body.split(QLatin1Char(','), Qt::SkipEmptyParts);
        m_status = m_fileList.isEmpty() ? NoData : Success;
    } else {
        // A copy that the engine could not make is a failed transfer.
        m_status = body == QLatin1String("1") ? Success : TransferFailure;
    }
    m_signal = true;
}

CLogRetrieval::Wait CLogRetrieval::ask(const QString& request)
{
    m_signal = false;
    m_service.registerRetrieval(this);
    // A request that could not leave gets no answer: there is nothing to wait for.
    const bool sent = m_service.send(request.toLatin1().toStdString()) >= 0;
    const Wait waited = sent ? waitForAnswer() : Wait::NoAnswer;
    m_service.unregisterRetrieval(this);
    return waited;
}

std::function<bool()> CLogRetrieval::cancelled() const
{
    // Through the QPointer, the check turns false once the progress dialog is gone, instead of
    // reaching a deleted object.
    return [progress = QPointer<CProgressDlg>(m_progress)] {
        return progress && progress->cancelRequested();
    };
}

CLogRetrieval::Wait CLogRetrieval::waitForAnswer()
{
    NestedWait wait(m_owner);
    // Any outcome other than Done or Cancelled counts as no answer.
    switch (wait.run(
        m_service.timing().answerWaitMs, [this] { return m_signal; }, cancelled())) {
    case NestedWait::Outcome::Done:
        return Wait::Answered;
    case NestedWait::Outcome::Cancelled:
        return Wait::Cancelled;
    default:
        return Wait::NoAnswer;
    }
}

std::optional<CLogRetrieval::Status> CLogRetrieval::fetch(const QString& name, const QString& path)
{
    // Without shared memory the file comes through CLogTransfer; nullopt means the copy is at
    // path.
    if (!m_service.sharedMemory()) {
        CLogTransfer::Options options = m_service.transferOptions();
        options.cancelled = cancelled();
        options.owner = m_owner;
        CLogTransfer transfer(m_service.transfers(), options);
        switch (transfer.run(name, m_kind, path)) {
        case CLogTransfer::Result::Done:
            return std::nullopt;
        case CLogTransfer::Result::Cancelled:
            return Cancelled;
        default:
            return TransferFailure;
        }
    }
    // The local engine copies the file into the temp folder itself.
    QFile::remove(path);
    // The answer to a copy request is a result flag, which onAnswer reads as success only when it
    // is "1".
    m_awaitingList = false;
    m_status = NoAnswer;
    const Wait waited = ask(QStringLiteral("380,%1,1,%2").arg(m_kind).arg(name));
    if (waited == Wait::Cancelled)
        return Cancelled;
    if (m_status != Success)
        return m_status;
    const QFileInfo copy(path);
    // Success also needs a regular file at path no larger than maxFileBytes.
    if (!copy.isFile() || copy.size() > m_service.timing().maxFileBytes)
        return TransferFailure;
    return std::nullopt;
}

bool CLogRetrieval::readLines(const QString& path,
                              const std::function<void(QStringView line)>& lineFn)
{
    // The owner keeps its parts while events are served (see NestedWait).
    const ModalScope busy(m_owner);
    const QPointer<CProgressDlg> progress = m_progress;
    // Events are served every kLinesBetweenPauses lines. A cancel request stops the reading and
    // makes forEachFileLine return false, which transferAndParse turns into Cancelled.
    return forEachFileLine(path, lineFn, [&] {
        QCoreApplication::processEvents();
        return !(progress && progress->cancelRequested());
    });
}

void CLogRetrieval::transferAndParse()
{
    if (m_fileList.isEmpty())
        return;
    // Each file takes three steps (named, fetched and parsed), so 4 files give a range of 0..12.
    m_progress->setRange(0, int(std::min<qsizetype>(3 * m_fileList.size(), INT_MAX)));
    m_progress->setPosition(0);
    m_progress->setStep(1);
    // Success holds unless a break below replaces it with the status that ended the loop.
    m_status = Success;
    for (const QString& name : std::as_const(m_fileList)) {
        // One unusable name stops the whole load; files already parsed keep their rows.
        if (!logfiles::hasExtension(name) || !logfiles::isSafeFileName(name)) {
            m_status = InvalidName;
            break;
        }
        m_progress->stepIt();
        // The stem is the name up to its first dot. A file outside the range still takes its other
        // two steps, so the bar stays in step.
        if (!acceptFile(name.left(name.indexOf(QLatin1Char('.'))))) {
            m_progress->stepIt();
            m_progress->stepIt();
            continue;
        }
        m_progress->setText(Translate(kRetrievingText));
        const QString path = m_service.tempDirectory() + name;
        if (const std::optional<Status> failed = fetch(name, path)) {
            QFile::remove(path);
            m_status = *failed;
            break;
        }
        m_progress->stepIt();
        if (m_progress->checkCancel()) {
            QFile::remove(path);
            m_status = Cancelled;
            break;
        }
        m_progress->setText(Translate(kRetrievingText));
        const bool parsed = parseFile(path);
        QFile::remove(path);
        if (!parsed) {
            // parseFile fails both when reading stopped on a cancel and when the file could not be
            // read; the progress dialog tells the two apart.
            m_status = m_progress->cancelRequested() ? Cancelled : ParseFailure;
            break;
        }
        m_progress->stepIt();
        if (m_progress->checkCancel()) {
            m_status = Cancelled;
            break;
        }
    }
}
