// Writes a picture of every window of the console as an operator sees it: the real
// console, run from an installation tree under an X server with a window manager,
// against the stand-ins (scripts/screens.sh starts them and runs this program from the
// tree). Every menu command's window, every tab and every meter type; with --main-only
// the main window's tabs and meter types alone (the 2x run); with --only the pictures named
// (a language's run). Each window is grabbed with its frame once it has shown and settled,
// then closed. Last, a contact sheet.
#include "console/consoleapp.h"
#include "console/consolecommandline.h"
#include "console/maindlg.h"
#include "console/menucommands.h"
#include "shell/dialogcontrols.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

struct Step {
    QString picture;                    // file name without extension
    std::function<void()> act;          // opens a window, or changes the main window
    bool mainWindow = false;            // grab the main window rather than a new one
    std::function<void(QWidget*)> fill; // what to do with the new window before the picture
    bool accept = false;                // end it with OK rather than Cancel
    int openWith = 0;                   // a button of the new window that opens the window to grab
};

class Director : public QObject {
public:
    Director(ConsoleApp& app, QString out, QString suffix)
        : m_app(app), m_out(std::move(out)), m_suffix(std::move(suffix))
    {
        connect(&m_poll, &QTimer::timeout, this, &Director::poll);
    }
    void setSteps(QList<Step> steps) { m_steps = std::move(steps); }
    void start()
    {
        // The console first connects and registers; then the steps run one by one.
        QTimer::singleShot(6000, this, [this] { next(); });
    }
    QStringList written;

private:
    void next()
    {
        if (m_index >= m_steps.size()) {
            m_app.closeConsole();
            return;
        }
        const Step& step = m_steps[m_index];
        m_before = visibleWindows();
        m_appeared.clear();
        m_seen = nullptr;
        m_since.start();
        m_deadline = QDeadlineTimer(8000);
        QTimer::singleShot(0, this, [act = step.act] { act(); }); // may run a modal loop
        m_poll.start(200);
    }
    // The windows the step opened that are still shown, in the order they appeared.
    QList<QWidget*> newWindows()
    {
        const QList<QWidget*> shown = visibleWindows();
        for (QWidget* w : shown)
            if (!m_before.contains(w) && !m_appeared.contains(w))
                m_appeared << w;
        QList<QWidget*> added;
        for (QWidget* w : std::as_const(m_appeared))
            if (w && shown.contains(w))
                added << w;
        return added;
    }
    // Newest first, so each modal loop ends before the one it runs in.
    void closeNewWindows()
    {
        QList<QWidget*> added = newWindows();
        std::reverse(added.begin(), added.end());
        for (QWidget* w : added) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    }
    static QList<QWidget*> visibleWindows()
    {
        QList<QWidget*> list;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
                list << w;
        return list;
    }
    void poll()
    {
        const Step& step = m_steps[m_index];
        // The window the step opened is the first new one; a message box it shows in
        // turn lies over it and is grabbed with it.
        QWidget* target = nullptr;
        const QList<QWidget*> added = newWindows();
        if (step.mainWindow)
            target = m_app.mainWindow();
        else if (!added.isEmpty())
            target = step.openWith ? added.last() : added.first();
        if (target != m_seen) {
            m_seen = target;
            m_since.restart();
            if (target && step.fill)
                step.fill(target);
            // Later, as the button's window may run a modal loop of its own.
            if (auto* button = step.openWith && added.size() == 1
                                   ? controlById<QPushButton>(target, step.openWith)
                                   : nullptr)
                QTimer::singleShot(0, button, &QPushButton::click);
        }
        // Shown: exposed and framed by the window manager (a window without a frame waits
        // for the deadline).
        const bool shown =
            target && target->windowHandle() && target->windowHandle()->isExposed() &&
            target->frameGeometry() != target->geometry() && (!step.openWith || added.size() > 1);
        const bool settled = shown && m_since.elapsed() > 1500 && !QApplication::overrideCursor();
        if (!settled && !m_deadline.hasExpired())
            return;
        // A grab while the window manager still places the window can come back as one
        // pixel: the next poll tries again.
        QPixmap picture = target ? grab(target) : QPixmap();
        const bool whole =
            target && picture.size() == target->frameGeometry().size() && picture.width() > 1;
        if (target && !whole && !m_deadline.hasExpired())
            return;
        // Last, the window as it draws itself, without the frame, rather than no picture.
        if (target && !whole)
            picture = target->grab();
        m_poll.stop();
        if (target) {
            save(picture, step.picture);
            auto* dialog = qobject_cast<QDialog*>(target);
            if (dialog && step.accept && added.size() == 1)
                controlById<QPushButton>(dialog, 1)->click();
            else
                closeNewWindows();
        } else {
            std::fprintf(stderr, "screens: no window for %s\n", qPrintable(step.picture));
        }
        ++m_index;
        QTimer::singleShot(500, this, [this] { next(); });
    }
    static QPixmap grab(QWidget* window)
    {
        // The frame the window manager drew is part of what the operator sees.
        // (only what lies on the screen: a grab reaching past its edge comes back empty).
        const QRect frame = window->frameGeometry() & window->screen()->geometry();
        return window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    void save(const QPixmap& picture, const QString& name)
    {
        const QString path = QDir(m_out).filePath(name + m_suffix + QStringLiteral(".png"));
        if (picture.save(path)) {
            written << path;
            std::printf("%s\n", qPrintable(path));
        }
    }

    ConsoleApp& m_app;
    QString m_out;
    QString m_suffix;
    QList<Step> m_steps;
    qsizetype m_index = 0;
    QTimer m_poll;
    QList<QWidget*> m_before;
    QList<QPointer<QWidget>> m_appeared;
    QWidget* m_seen = nullptr;
    QElapsedTimer m_since;
    QDeadlineTimer m_deadline;
};

void logIn(QWidget* window)
{
    auto* name = controlById<QLineEdit>(window, 1007);
    auto* password = controlById<QLineEdit>(window, 1010);
    if (name && password && name->text().isEmpty()) {
        name->setText(QStringLiteral("admin"));
        password->setText(QStringLiteral("gridwarden"));
    }
}

QList<Step> mainWindowSteps(ConsoleApp& app)
{
    QList<Step> steps;
    const char* tabs[] = {"tab-summary", "tab-variables", "tab-events",
                          "tab-alarms",  "tab-devices",   "tab-contacts"};
    for (int tab = 0; tab < 6; ++tab)
        steps.append(
            {tabs[tab], [&app, tab] { app.mainWindow()->selectTab(tab); }, true, {}, false});
    const std::pair<int, const char*> meters[] = {
        {1044, "meters-vertical"}, {1056, "meters-horizontal"}, {1046, "meters-analog"}};
    for (const auto& [radio, name] : meters)
        steps.append({name,
                      [&app, radio = radio] {
                          app.mainWindow()->selectTab(0);
                          if (auto* button =
                                  controlById<QRadioButton>(app.mainWindow()->currentPage(), radio))
                              button->click();
                      },
                      true,
                      {},
                      false});
    return steps;
}

QList<Step> commandSteps(ConsoleApp& app)
{
    using namespace MenuCommand;
    QList<Step> steps;
    const auto command = [&app](int id) { return [&app, id] { app.runCommand(id); }; };
    steps.append({"log-in", command(kLogIn), false, [](QWidget* w) { logIn(w); }, true});
    // The graph with its first variable drawn, as after a click on "Add".
    steps.append({"graph", command(kGraphs), false,
                  [](QWidget* w) {
                      if (auto* add = controlById<QPushButton>(w, 1011); add && add->isEnabled())
                          add->click();
                  },
                  false});
    const std::pair<int, const char*> commands[] = {
        {kAbout, "about"},
        {kDisplayOptions, "display-options"},
        {kSelectSystem, "select-system"},
        {kConfigureSystemList, "configure-system-list"},
        {kEmail, "setup-email"},
        {kLogging, "setup-logging"},
        {kPaging, "setup-paging"},
        {kSnmp, "setup-snmp"},
        {kWebUpdateSettings, "web-update-settings"},
        {kDataLog, "data-log"},
        {kEventLog, "event-log"},
        {kNetworkAlertLog, "network-alert-log"},
        {kEventCalendar, "event-calendar"},
        {kShutdownClients, "shutdown-clients"},
        {kExecuteCommand, "execute-command"},
        {kScheduleCommand, "schedule-command"},
        {kEventManager, "event-manager"},
        {kEventSummary, "event-summary"},
        {kHelp, "help"},
    };
    for (const auto& [id, name] : commands)
        steps.append({name, command(id), false, {}, false});
    // The windows a button of a menu command's window opens.
    const std::tuple<int, int, const char*> opened[] = {
        {kWebUpdateSettings, 1000, "web-update"},
        {kPaging, 1261, "edit-recipient"},
        {kConfigureSystemList, 1001, "add-system"},
        {kLogging, 1277, "find-engine"},
    };
    for (const auto& [id, button, name] : opened)
        steps.append({name, command(id), false, {}, false, button});
    return steps;
}

// Every picture, smaller, with its name above, in rows of five.
bool contactSheet(const QStringList& pictures, const QString& path)
{
    constexpr int kCell = 300;
    constexpr int kLabel = 20;
    constexpr int kColumns = 5;
    const int rows = int((pictures.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCell, rows * (kCell + kLabel), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < pictures.size(); ++i) {
        const QImage picture(pictures[i]);
        const QRect cell((i % kColumns) * kCell, (i / kColumns) * (kCell + kLabel), kCell,
                         kCell + kLabel);
        // Smaller windows keep their size, so the sheet shows them as small as they are.
        const QImage small = picture.width() <= kCell - 8 && picture.height() <= kCell - 8
                                 ? picture
                                 : picture.scaled(kCell - 8, kCell - 8, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation);
        // The name above its picture, so it is read with the picture below it.
        painter.drawText(QRect(cell.left(), cell.top(), kCell, kLabel), Qt::AlignCenter,
                         QFileInfo(pictures[i]).completeBaseName());
        painter.drawImage(cell.left() + (kCell - small.width()) / 2, cell.top() + kLabel, small);
    }
    painter.end();
    return sheet.save(path);
}

} // namespace

// screenshots OUT_DIR PORT [--main-only] [--only NAME,NAME...] [--suffix S] [--sheet]
int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridwarden"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: screenshots OUT_DIR PORT [--main-only] [--suffix S]\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    const bool mainOnly = args.contains(QStringLiteral("--main-only"));
    const qsizetype suffixAt = args.indexOf(QStringLiteral("--suffix"));
    const QString suffix =
        suffixAt > 0 && suffixAt + 1 < args.size() ? args[suffixAt + 1] : QString();

    ConsoleApp console;
    Director director(console, out, suffix);
    QList<Step> steps = mainWindowSteps(console);
    if (!mainOnly)
        steps = commandSteps(console) + steps;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    if (onlyAt > 0 && onlyAt + 1 < args.size()) {
        const QStringList wanted = args[onlyAt + 1].split(QLatin1Char(','));
        steps.removeIf([&](const Step& s) { return !wanted.contains(s.picture); });
    }
    director.setSteps(steps);
    director.start();
    const int result = console.run(ConsoleCommandLine::parse(
        {QStringLiteral("/SYSTEM=localhost"), QStringLiteral("/PORT=") + args[2]}));
    if (args.contains(QStringLiteral("--sheet"))) {
        QStringList all;
        for (const QFileInfo& file :
             QDir(out).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            if (file.fileName() != QLatin1String("index.png"))
                all << file.filePath();
        if (!contactSheet(all, QDir(out).filePath(QStringLiteral("index.png"))))
            return 1;
    }
    return result;
}
