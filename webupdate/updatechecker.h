#pragma once

#include "webupdate/updateplaces.h"

#include <QString>

#include <functional>

class QWidget;
class UpdateFetcher;

// One check for updates: both list files are fetched next to the program, the update
// dialog shows what is newer, and the list files are deleted again.
class UpdateChecker {
public:
    // Shows the update dialog for the fetched lists (tests drive it without showing it).
    using ShowDialog = std::function<void(const UpdatePlaces&, UpdateFetcher&, QWidget* parent)>;

    // `programDir` is the console's folder (the running program's by default).
    explicit UpdateChecker(const QString& baseUrl, const QString& programDir = {});

    void setStallTimeoutMs(int ms) { m_stallMs = ms; }
    void setShowDialog(ShowDialog show) { m_showDialog = std::move(show); }

    // False when a list file could not be fetched or stored; nothing was shown then.
    bool check(QWidget* parent);

    // "Web Update Failed!"
    static void reportFailure(QWidget* parent);
    // What the update dialog tells the operator to do, translated.
    static QString directions();

private:
    bool fetchList(UpdateFetcher& fetcher, const UpdatePlaces& places, const QString& name);

    QString m_baseUrl;
    QString m_programDir;
    int m_stallMs;
    ShowDialog m_showDialog;
};

// Runs a check with the base URL of the console settings file and tells the operator
// when it fails; whether it succeeded.
bool runUpdateCheck(const QString& settingsPath, QWidget* parent);
