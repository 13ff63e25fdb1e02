/*
 * Shows local HTML help pages in a QTextBrowser with Back, Forward, Contents and Close buttons.
 * showHelp keeps at most one window for the process and replaces it when a different help file is
 * asked for. A topic names a page relative to the help file's folder, with an optional "#"
 * fragment. A page that is not on disk is reported inside the browser instead of being loaded. The
 * window title follows the shown page's own title.
 */
#include "console/helpwindow.h"

#include "shell/installpaths.h"
#include "shell/languagetable.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(const QString& helpFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_helpFile(helpFile)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back = tools->addAction(Translate("Back"), this, &CHelpWindow::back);
    m_forward = tools->addAction(Translate("Forward"), this, &CHelpWindow::forward);
    tools->addAction(Translate("Contents"), this, &CHelpWindow::showContents);
    tools->addSeparator();
    tools->addAction(Translate("Close"), this, &QWidget::close);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    layout->addWidget(tools);

    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    // Relative links and images inside pages resolve against the help file's folder.
    m_browser->setSearchPaths({QFileInfo(helpFile).absolutePath()});
    layout->addWidget(m_browser);
    // The browser's history drives whether Back and Forward are enabled; both start disabled until
    // there is somewhere to go.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &CHelpWindow::followSource);

    setWindowTitle(Translate("Gridwarden Help"));
    resize(760, 560);
}

QString CHelpWindow::defaultHelpFile()
{
    return installPaths().filePath(InstallPaths::HelpDir, QStringLiteral("Gridwarden"), true);
}

QUrl CHelpWindow::topicUrl(const QString& helpFile, const QString& topic)
{
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? topic : topic.left(hash);
    // For "power.htm#setup", power.htm in the help file's folder is opened at the fragment
    // "setup"; a topic with no "#" gets no fragment.
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteDir().filePath(page));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

CHelpWindow* CHelpWindow::showHelp(const QString& topic, const QString& helpFile)
{
    static QPointer<CHelpWindow> window;
    // The window is reused only for the same help file; a window for another file is closed and,
    // being deleted on close, clears the static pointer once it goes.
    if (!window || window->helpFile() != helpFile) {
        if (window)
            window->close();
        window = new CHelpWindow(helpFile);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Whether the window is new or reused, it is opened at the topic and brought to the front.
    window->openTopic(topic);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void CHelpWindow::openTopic(const QString& topic)
{
    openUrl(topicUrl(m_helpFile, topic));
}

void CHelpWindow::showContents()
{
    // Contents is the help file itself, opened by its absolute path.
    openUrl(QUrl::fromLocalFile(QFileInfo(m_helpFile).absoluteFilePath()));
}

void CHelpWindow::back()
{
    m_browser->backward();
}

void CHelpWindow::forward()
{
    m_browser->forward();
}

QUrl CHelpWindow::currentSource() const
{
    return m_browser->source();
}

void CHelpWindow::openUrl(const QUrl& url)
{
    if (!QFileInfo::exists(url.toLocalFile())) {
        // No viewer to complain for us: say plainly which file is missing.
        m_browser->setHtml(QStringLiteral("<p>%1</p><p><code>%2</code></p>")
                               .arg(Translate("The help file could not be found.").toHtmlEscaped(),
                                    url.toLocalFile().toHtmlEscaped()));
        // No page is shown, so the title drops any earlier page's title.
        setWindowTitle(Translate("Gridwarden Help"));
        return;
    }
    // HtmlResource makes the browser read the file as HTML whatever its extension.
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void CHelpWindow::followSource()
{
    const QString title = m_browser->documentTitle();
    // A page without a title leaves just the window's own name, for example "Gridwarden Help -
    // Batteries" becomes "Gridwarden Help".
    setWindowTitle(title.isEmpty() ? Translate("Gridwarden Help")
                                   : Translate("Gridwarden Help") + QStringLiteral(" - ") + title);
}
