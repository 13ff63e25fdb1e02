/*
 * Shows a window-modal progress dialog for the fetcher's downloads: started sets the file name and
 * a busy bar, progress moves the bar and updates a byte count, and Cancel calls the fetcher's
 * cancel. The dialog never resets or closes by itself and is deleted with this object.
 */
#include "webupdate/downloadprogress.h"

#include "shell/languagetable.h"
#include "webupdate/updatefetcher.h"
#include "webupdate/updatetexts.h"

#include <QProgressDialog>

CDownloadProgress::CDownloadProgress(UpdateFetcher& fetcher, QWidget* parent)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setWindowTitle(Translate(UpdateTexts::kCaption));
    m_dialog->setCancelButtonText(Translate("Cancel"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->reset();
    connect(m_dialog, &QProgressDialog::canceled, &fetcher, &UpdateFetcher::cancel);
    connect(&fetcher, &UpdateFetcher::started, m_dialog, [this](const QUrl& url) {
        m_dialog->setLabelText(Translate("Downloading") + QLatin1Char(' ') + url.fileName());
        // A 0..0 range shows a busy bar until a total is known.
        m_dialog->setRange(0, 0);
        m_dialog->setValue(0);
    });
    connect(&fetcher, &UpdateFetcher::progress, m_dialog, [this](qint64 received, qint64 total) {
        // The bar counts kilobytes so that files beyond 2 GB still fit its range.
        if (total > 0)
            m_dialog->setRange(0, int(total / 1024) + 1);
        m_dialog->setValue(int(std::min<qint64>(received / 1024, m_dialog->maximum())));
        // The first label line, naming the file, is kept and the byte line rebuilt each time; with
        // no known total the received count stands for both numbers, as in "4096 / 4096".
        m_dialog->setLabelText(
            m_dialog->labelText().section(QLatin1Char('\n'), 0, 0) +
            QStringLiteral("\n%1 / %2").arg(received).arg(total > 0 ? total : received));
    });
}

CDownloadProgress::~CDownloadProgress()
{
    delete m_dialog;
}
