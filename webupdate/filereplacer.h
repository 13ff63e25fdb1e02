#pragma once

#include "webupdate/updatefetcher.h"

#include <QString>
#include <QStringList>

// Puts a downloaded file in place without ever leaving half a file behind: the bytes
// go into a temporary file beside the target, and only a whole, checked download
// replaces the target (which is kept as "<target>.old"). A failed download removes the
// temporary file and leaves the target and its backup as they were.
class FileReplacer {
public:
    explicit FileReplacer(UpdateFetcher& fetcher) : m_fetcher(fetcher) {}

    // Replaces `target` with the download, keeping the old file as target + ".old".
    bool replace(const QString& target, const UpdateFetcher::Request& request);
    // Writes the download to `target` without a backup (a setup program the operator
    // chose where to save).
    bool download(const QString& target, const UpdateFetcher::Request& request);

    UpdateFetcher::Outcome lastOutcome() const { return m_outcome; }

    // Temporary files that a killed run left in these folders.
    static void removeLeftovers(const QStringList& folders);
    static QString temporaryName(const QString& target);

private:
    bool fetchBeside(const QString& target, const UpdateFetcher::Request& request,
                     QString& temporary);

    UpdateFetcher& m_fetcher;
    UpdateFetcher::Outcome m_outcome = UpdateFetcher::Outcome::Ok;
};
