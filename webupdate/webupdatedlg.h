#pragma once

#include "webupdate/updatecatalog.h"
#include "webupdate/updateinstaller.h"

#include <QDialog>

#include <functional>

class CListCtrlExt;
class QLabel;
class QPlainTextEdit;
class UpdateFetcher;

// "Web Update": the components and drivers the server offers in a newer (or other)
// version, each ticked in its first column; Download installs the ticked ones.
class CWebUpdateDlg : public QDialog {
    Q_OBJECT
public:
    CWebUpdateDlg(const UpdatePlaces& places, UpdateFetcher& fetcher, const QString& directions,
                  QWidget* parent = nullptr);
    ~CWebUpdateDlg() override;

    const UpdateCatalog& catalog() const { return m_catalog; }
    CListCtrlExt* components() const { return m_components; }
    CListCtrlExt* drivers() const { return m_drivers; }
    QLabel* componentLabel() const { return m_componentLabel; }
    QPlainTextEdit* description() const { return m_description; }
    QLabel* driverLabel() const { return m_driverLabel; }
    QPlainTextEdit* notes() const { return m_notes; }

    // A click on a row's check cell.
    void toggleComponent(int row);
    void toggleDriver(int row);
    // "View Readme": opens the readme of the component the label names.
    void viewReadme();
    // Where a setup program is saved; the save-file dialog by default.
    void setChooseSaveFile(UpdateInstaller::ChooseSaveFile choose) { m_choose = std::move(choose); }

    // Download.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColumnFormat {
        const char* heading; // English
        int alignment;
        int width;
    };

    void fillComponents();
    void fillDrivers();
    void fillList(CListCtrlExt* list, const QList<ColumnFormat>& columns,
                  const QList<QStringList>& rows, int lastShownColumn, int narrowedColumn);
    void connectList(CListCtrlExt* list, const std::function<void(int)>& toggle,
                     const std::function<void(int)>& show);
    void updateReadmeButton();
    void showComponent(int row);
    void showDriver(int row);
    QString chooseSetupFile(const QString& suggested);
    static QList<int> checkedRows(const CListCtrlExt& list);

    UpdatePlaces m_places;
    UpdateFetcher& m_fetcher;
    UpdateCatalog m_catalog;
    UpdateInstaller::ChooseSaveFile m_choose;
    CListCtrlExt* m_components = nullptr;
    CListCtrlExt* m_drivers = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_componentLabel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_driverLabel = nullptr;
};
