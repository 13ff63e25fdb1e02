/*
 * Carries out the operator's choices. A component is replaced in place when its installed version
 * allows a file-only update; otherwise its setup program is saved where the operator picks.
 * Drivers are replaced under the drivers folder. The names of handled items build up in the
 * updated, run and restart lists that make the closing message, and each failure gets its own
 * message box. After a cancellation, each later item returns without doing anything.
 */
#include "webupdate/updateinstaller.h"

#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "webupdate/updatetexts.h"

#include <QFile>

namespace {

void tell(const QString& text, QWidget* parent)
{
    GwMessageBox::show(text, parent, QString::fromLatin1(UpdateTexts::kCaption),
                       GwMessageBox::Ok | GwMessageBox::SystemModal);
}

} // namespace

UpdateInstaller::UpdateInstaller(const UpdatePlaces& places, UpdateFetcher& fetcher,
                                 ChooseSaveFile chooseSaveFile, QWidget* messageParent)
    : m_places(places), m_fetcher(fetcher), m_replacer(fetcher),
      m_chooseSaveFile(std::move(chooseSaveFile)), m_parent(messageParent)
{}

void UpdateInstaller::offerObsoleteDrivers(const UpdateCatalog& catalog)
{
    const QStringList obsolete = catalog.obsoleteDrivers();
    if (obsolete.isEmpty())
        return;
    const int answer = GwMessageBox::show(UpdateTexts::obsoleteQuestion(obsolete), m_parent,
                                          QString::fromLatin1(UpdateTexts::kCaption),
                                          GwMessageBox::YesNo | GwMessageBox::IconQuestion |
                                              GwMessageBox::SystemModal);
    if (answer != GwMessageBox::IdYes)
        return;
    for (const QString& file : obsolete) {
        // Each failed removal is reported on its own, and the remaining files are still tried.
        if (!QFile::remove(m_places.driverDir + file))
            tell(UpdateTexts::removeFailed(file), m_parent);
    }
}

QString UpdateInstaller::install(const UpdateCatalog& catalog, const QList<int>& components,
                                 const QList<int>& drivers)
{
    // A cancellation left over from an earlier Download would otherwise skip every item.
    m_fetcher.clearCancelled();
    for (const int row : components) {
        // Rows outside the catalog are skipped without a message.
        if (row >= 0 && row < catalog.components().size())
            installComponent(catalog.components()[row]);
    }
    for (const int row : drivers) {
        if (row >= 0 && row < catalog.drivers().size())
            installDriver(catalog.drivers()[row]);
    }
    return UpdateTexts::closingMessage(m_updated, m_run, m_restart);
}

void UpdateInstaller::reportFailure(const QString& name)
{
    tell(UpdateTexts::downloadFailed(name), m_parent);
}

void UpdateInstaller::installComponent(const ComponentEntry& entry)
{
    if (m_fetcher.cancelled())
        return;
    // A file the server names outside the installation is refused for this item.
    const auto target = pathInside(m_places.root, entry.file);
    if (!target) {
        reportFailure(entry.name);
        return;
    }
    // A text that is no number parses as 0.0: installed "0" against a minimum of "11.2" takes the
    // setup path, while "11.5" against "11.2" replaces the file. The name counts as updated even
    // when no setup is then saved.
    if (VersionNumber::parse(entry.installed) <
        VersionNumber::parse(entry.minimumFileOnlyVersion)) {
        m_updated << entry.name;
        fetchSetup(entry);
        return;
    }
    if (m_replacer.replace(*target, {m_places.urlOf(entry.file), entry.sha256,
                                     UpdateLists::downloadLimit(entry.size)})) {
        m_updated << entry.name;
        m_restart << entry.name;
        return;
    }
    reportFailure(entry.name);
}

void UpdateInstaller::fetchSetup(const ComponentEntry& entry)
{
    // Components sharing one setup program download it only once per install run.
    if (entry.setup.isEmpty() || m_setupsFetched.contains(entry.setup) || m_fetcher.cancelled())
        return;
    if (!isBareFileName(entry.setup)) {
        reportFailure(entry.setup);
        return;
    }
    // Without a chooser, or when the operator cancels the dialog, the setup is skipped with no
    // failure message.
    const QString chosen = m_chooseSaveFile ? m_chooseSaveFile(entry.setup) : QString();
    if (chosen.isEmpty())
        return;
    // Setup programs come from the server's "setup/" folder, with no digest and the default size
    // limit.
    if (m_replacer.download(chosen, {m_places.urlOf(QStringLiteral("setup/") + entry.setup),
                                     {},
                                     UpdateLists::kDefaultDownloadBytes})) {
        m_setupsFetched.insert(entry.setup);
        m_run << entry.setup;
    } else
        reportFailure(entry.setup);
}

void UpdateInstaller::installDriver(const DriverEntry& entry)
{
    if (m_fetcher.cancelled())
        return;
    const QString relative = QStringLiteral("drivers/") + entry.section + QStringLiteral(".drv");
    // Section "abc" is fetched from "drivers/abc.drv" and written to driverDir + "abc.drv"; a
    // section that would leave the drivers folder is reported as a failure.
    const auto target = pathInside(m_places.driverDir, entry.section + QStringLiteral(".drv"));
    if (target && m_replacer.replace(*target, {m_places.urlOf(relative), entry.sha256,
                                               UpdateLists::downloadLimit(entry.size)}))
        m_updated << entry.section;
    else
        reportFailure(entry.section);
}
