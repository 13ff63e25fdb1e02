#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

// The console's help viewer: the HTML help of the installation in a window of its own,
// with back, forward and the contents page. The help file is the contents page; the
// topics are pages beside it.
class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // The topic the help commands open.
    static constexpr const char* kClientTopic = "GridwardenClient.htm";

    explicit CHelpWindow(const QString& helpFile, QWidget* parent = nullptr);

    // The installation's help file: the help directory, "Gridwarden" and its extension.
    static QString defaultHelpFile();
    // A topic ("page.htm" or "page.htm#part") as a location beside the help file.
    static QUrl topicUrl(const QString& helpFile, const QString& topic);

    // The console's one help window, opened or brought to the front at the topic. It is
    // not modal; it closes by itself when the operator closes it.
    static CHelpWindow* showHelp(const QString& topic = QLatin1String(kClientTopic),
                                 const QString& helpFile = defaultHelpFile());

    void openTopic(const QString& topic);
    void showContents();
    void back();
    void forward();

    QTextBrowser* browser() const { return m_browser; }
    QUrl currentSource() const;
    const QString& helpFile() const { return m_helpFile; }

private:
    void openUrl(const QUrl& url);
    void followSource();

    QString m_helpFile;
    QTextBrowser* m_browser = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
};
