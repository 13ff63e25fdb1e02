/*
 * Builds the About box from its Designer form and fills its labels, found by control id, with the
 * texts from AboutText. showAbout runs one box modally on the stack. applicationIcon registers the
 * gwconsole resources before it loads the icon, so ConsoleApp can use it before any dialog exists.
 */
#include "console/aboutdlg.h"

#include "shell/dialogcontrols.h"
#include "shell/translatewindow.h"
#include "ui_aboutdlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

static void initArtwork()
{
    // Registers the resource data that the ":/art" path below reads.
    Q_INIT_RESOURCE(gwconsole);
}

CAboutDlg::CAboutDlg(const AboutFacts& facts, QWidget* parent) : QDialog(parent)
{
    Ui::AboutDlg ui;
    ui.setupUi(this);
    // The box keeps the size of its form and cannot be resized.
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TranslateWindow(this, true);
    setWindowTitle(AboutText::caption());
    // A control missing from the form is skipped instead of being used as null.
    if (auto* icon = controlById<QLabel>(this, kIconId))
        icon->setPixmap(applicationIcon().pixmap(32, 32));
    if (auto* product = controlById<QLabel>(this, kProductId)) {
        product->setText(QString::fromLatin1(AboutText::kProductName));
        QFont bold = product->font();
        bold.setBold(true);
        product->setFont(bold);
    }
    if (auto* version = controlById<QLabel>(this, kVersionId))
        version->setText(AboutText::versionText());
    if (auto* details = controlById<QLabel>(this, kDetailsId))
        details->setText(AboutText::details(facts));
    // Id 1 is the OK button; it closes the box as accepted.
    if (auto* ok = controlById<QPushButton>(this, 1))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::showAbout(const AboutFacts& facts, QWidget* parent)
{
    CAboutDlg box(facts, parent);
    box.exec();
}

QIcon CAboutDlg::applicationIcon()
{
    initArtwork();
    return QIcon(QStringLiteral(":/art/appicon.svg"));
}
