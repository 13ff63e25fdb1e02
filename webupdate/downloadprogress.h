#pragma once

#include <QObject>

class QProgressDialog;
class QWidget;
class UpdateFetcher;

// The progress of the fetcher's transfers while it lives: the file, the bytes so far
// and the total, and Cancel, which cancels the transfer in progress.
class CDownloadProgress : public QObject {
    Q_OBJECT
public:
    CDownloadProgress(UpdateFetcher& fetcher, QWidget* parent);
    ~CDownloadProgress() override;

    QProgressDialog* dialog() const { return m_dialog; }

private:
    QProgressDialog* m_dialog;
};
