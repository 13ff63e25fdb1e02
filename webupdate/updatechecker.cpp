/*
 * Runs one update check: it turns the configured base URL into an update server address, works out
 * the program, root and driver folders, fetches both list files while a progress window is shown,
 * and hands them to the update dialog. Each list is read into memory under a size cap and checked
 * for its name line before it is written next to the program. The driver list is fetched only
 * after the component list succeeded, and the dialog opens only when both did. Once fetching was
 * tried, both list files are removed again.
 */
#include "webupdate/updatechecker.h"

#include "platform/system/systeminfo.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "webupdate/downloadprogress.h"
#include "webupdate/updatecatalog.h"
#include "webupdate/updatefetcher.h"
#include "webupdate/updatetexts.h"
#include "webupdate/webupdatedlg.h"
#include "webupdate/webupdatesettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const char* const kDirections =
    "Click in the first column to select/deselect any components or drivers you wish to "
    "upgrade, then press the Download button to start the upgrade process.  Pressing the View "
    "Readme button will popup a list of enhancements over previous versions of the component "
    "currently highlighted.";

void showUpdateDialog(const UpdatePlaces& places, UpdateFetcher& fetcher, QWidget* parent)
{
    CWebUpdateDlg dialog(places, fetcher, UpdateChecker::directions(), parent);
    dialog.exec();
}

} // namespace

QString UpdateChecker::directions()
{
    return Translate(kDirections);
}

// An empty `programDir` means the folder that holds the running program.
UpdateChecker::UpdateChecker(const QString& baseUrl, const QString& programDir)
    : m_baseUrl(baseUrl),
      m_programDir(programDir.isEmpty() ? QFileInfo(platform::programPath()).absolutePath()
                                        : programDir),
      m_stallMs(UpdateFetcher::kDefaultStallMs), m_showDialog(showUpdateDialog)
{}

bool UpdateChecker::fetchList(UpdateFetcher& fetcher, const UpdatePlaces& places,
                              const QString& name)
{
    QBuffer served;
    served.open(QIODevice::WriteOnly);
    // The body goes to a memory buffer first, so a refused or failed download never touches the
    // file on disk; bodies over kMaxListBytes fail as TooLarge.
    if (fetcher.fetch({places.urlOf(name), {}, UpdateLists::kMaxListBytes}, served) !=
        UpdateFetcher::Outcome::Ok)
        return false;
    // A body whose first line is not the list's own name is refused here, before anything is
    // stored.
    const auto list = UpdateLists::withoutNameLine(served.data(), name);
    if (!list)
        return false;
    QSaveFile file(places.programDir + name);
    // QSaveFile writes to a temporary file and replaces the target only on commit, and a short
    // write also fails the fetch.
    return file.open(QIODevice::WriteOnly) && file.write(*list) == list->size() && file.commit();
}

bool UpdateChecker::check(QWidget* parent)
{
    const auto base = UpdatePlaces::baseUrlFrom(m_baseUrl);
    if (!base)
        return false;
    const UpdatePlaces places = UpdatePlaces::fromProgramDir(m_programDir, *base);
    UpdateFetcher fetcher;
    fetcher.setStallTimeoutMs(m_stallMs);
    bool fetched = false;
    {
        // The progress object lives only in this block, so it ends before the dialog opens.
        CDownloadProgress progress(fetcher, parent);
        fetched = fetchList(fetcher, places, QString::fromLatin1(UpdateLists::kComponentList)) &&
                  fetchList(fetcher, places, QString::fromLatin1(UpdateLists::kDriverList));
    }
    if (fetched)
        m_showDialog(places, fetcher, parent);
    // The lists are removed even when the dialog was not shown, so a failed check leaves no
    // partial list behind.
    QFile::remove(places.programDir + UpdateLists::kComponentList);
    QFile::remove(places.programDir + UpdateLists::kDriverList);
    return fetched;
}

void UpdateChecker::reportFailure(QWidget* parent)
{
    GwMessageBox::show(QString::fromLatin1(UpdateTexts::kCheckFailed), parent,
                       QString::fromLatin1(UpdateTexts::kCaption),
                       GwMessageBox::Ok | GwMessageBox::SystemModal);
}

bool runUpdateCheck(const QString& settingsPath, QWidget* parent)
{
    // No program folder is passed, so the running program's own folder is used.
    UpdateChecker checker(WebUpdateSettings(settingsPath).baseUrl());
    if (checker.check(parent))
        return true;
    UpdateChecker::reportFailure(parent);
    return false;
}
