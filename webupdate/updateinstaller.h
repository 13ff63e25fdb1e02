#pragma once

#include "webupdate/filereplacer.h"
#include "webupdate/updatecatalog.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// What Download does with the rows the operator ticked: offers to delete the drivers
// the server no longer lists, replaces components and drivers, saves setup programs
// where the operator chooses, reports each failure, and builds the closing message.
class UpdateInstaller {
public:
    // Where to save a setup program, starting from its name; empty when cancelled.
    using ChooseSaveFile = std::function<QString(const QString& suggestedName)>;

    UpdateInstaller(const UpdatePlaces& places, UpdateFetcher& fetcher,
                    ChooseSaveFile chooseSaveFile, QWidget* messageParent = nullptr);

    // Asks whether to delete the obsolete drivers, and deletes them on Yes.
    void offerObsoleteDrivers(const UpdateCatalog& catalog);

    // Installs the ticked rows (indexes into the catalog's lists) and returns the
    // closing message, empty when nothing was updated, run or restarted. A cancelled
    // download fails its item and skips the items after it.
    QString install(const UpdateCatalog& catalog, const QList<int>& components,
                    const QList<int>& drivers);

private:
    void installComponent(const ComponentEntry& entry);
    void installDriver(const DriverEntry& entry);
    void fetchSetup(const ComponentEntry& entry);
    void reportFailure(const QString& name);

    UpdatePlaces m_places;
    UpdateFetcher& m_fetcher;
    FileReplacer m_replacer;
    ChooseSaveFile m_chooseSaveFile;
    QWidget* m_parent;
    QStringList m_updated;
    QStringList m_run;
    QStringList m_restart;
    QSet<QString> m_setupsFetched;
};
