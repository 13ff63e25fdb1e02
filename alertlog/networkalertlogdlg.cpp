/*
 * Shows the network alert log server's records for a typed date range and an optional system in a
 * list, newest on top. Apply checks the typed dates and stores them with the filter choice. load
 * then runs loadOnce, which queries through m_client with m_table.take as the record callback.
 * Meanwhile blockHandled moves gathered rows and new system names into the list and filter at most
 * every 250 ms. A load asked for during a query runs once after it, and done or the destructor set
 * m_closing and abort the client.
 */
#include "alertlog/networkalertlogdlg.h"

#include "enginelink/captionfacts.h"
#include "enginelink/engineconnection.h"
#include "listctrl/listcolumnwidth.h"
#include "listctrl/listctrlext.h"
#include "platform/system/systeminfo.h"
#include "shell/datedisplay.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "shell/translatewindow.h"
#include "ui_networkalertlogdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Q_INIT_RESOURCE has to be used outside any namespace, hence this global function, which
// alertPictures calls.
static void initNalArtwork()
{
    Q_INIT_RESOURCE(nalart);
}

namespace {

// The values follow the order of the insertColumn calls in setUpList, so each value is its
// column's index.
enum Column { PictureColumn, DateColumn, TimeColumn, SystemColumn, EventsColumn };
// The picture and system columns; the date and time columns take at least 70 pixels.
constexpr int kPictureWidth = 20;
constexpr int kSystemWidth = 150;
constexpr int kDateTimeMinimum = 70;
constexpr int kIconSize = 16;

// Blank, red, yellow, green, blue and black squares, by picture number.
QList<QImage> alertPictures()
{
    initNalArtwork();
    QList<QImage> pictures;
    for (const int id : {242, 243, 244, 239, 241, 240}) {
        QImageReader reader(QStringLiteral(":/nal/%1.svg").arg(id));
        reader.setScaledSize(QSize(kIconSize, kIconSize));
        QImage picture = reader.read();
        // An image that cannot be read is replaced by a transparent one, so the pictures after it
        // keep their numbers.
        if (picture.isNull()) {
            picture = QImage(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        }
        pictures.append(picture);
    }
    return pictures;
}

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    // Override and restore come in pairs, so the cursor is back on every return from the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// m_client and m_table are built from m_setup after it has been moved in; this works because
// m_setup is declared before them.
CNetworkAlertLogDlg::CNetworkAlertLogDlg(Setup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup)), m_client(m_setup.client), m_table(m_setup.maxRows)
{
    // Without a server function, the console's session setting is read at each load.
    if (!m_setup.server)
        m_setup.server = [] { return session().alertLogServerName; };
    const QDate today = m_setup.today.isValid() ? m_setup.today : QDate::currentDate();
    m_dateFormat = m_setup.dateFormat >= 0 ? m_setup.dateFormat : session().display.dateFormat;
    m_use24Hour = (m_setup.use24Hour >= 0 ? m_setup.use24Hour : session().display.use24Hour) != 0;

    Ui::CNetworkAlertLogDlg ui;
    ui.setupUi(this);
    m_list = controlById<CListCtrlExt>(this, 1000);
    m_filter = controlById<QComboBox>(this, 1088);
    m_beginningEdit = controlById<QLineEdit>(this, 1116);
    m_endingEdit = controlById<QLineEdit>(this, 1117);
    m_range = controlById<QLabel>(this, 1113);
    m_apply = controlById<QPushButton>(this, 1093);

    m_range->setText(shownDate(today, DateDisplay::kMonthNameFormat));
    m_beginningText = m_endingText = shownDate(today, m_dateFormat);
    m_beginningEdit->setText(m_beginningText);
    m_endingEdit->setText(m_endingText);
    m_allText = Translate("(All)");
    m_systemFilter = m_allText;

    TranslateWindow(this, true);
    setWindowTitle(captionFor(windowTitle(), currentCaptionFacts()));
    // Apply is enabled only by an edit or a filter choice, and a click disables it again.
    m_apply->setEnabled(false);
    setUpList();
    fillFilter();

    const auto enableApply = [this] { m_apply->setEnabled(true); };
    connect(m_beginningEdit, &QLineEdit::textEdited, this, enableApply);
    connect(m_endingEdit, &QLineEdit::textEdited, this, enableApply);
    connect(m_filter, &QComboBox::activated, this, enableApply);
    connect(m_apply, &QPushButton::clicked, this, &CNetworkAlertLogDlg::apply);
    connect(controlById<QPushButton>(this, 1015), &QPushButton::clicked, this,
            &CNetworkAlertLogDlg::print);
    connect(controlById<QPushButton>(this, 1014), &QPushButton::clicked, this,
            [this] { done(QDialog::Accepted); });
    if (m_setup.engine)
        connect(m_setup.engine, &EngineConnection::loggingReported, this,
                &CNetworkAlertLogDlg::reload);
    connect(&m_client, &NalClient::blockHandled, this, &CNetworkAlertLogDlg::showRowsNowAndThen);
}

CNetworkAlertLogDlg::~CNetworkAlertLogDlg()
{
    m_closing = true;
    m_client.abort();
}

void CNetworkAlertLogDlg::setUpList()
{
    m_list->setSmallImages(alertPictures());
    m_list->setColumnCount(0);
    const QFontMetrics metrics(m_list->font());
    const int date = ListColumnWidth::forDates(metrics, m_dateFormat, kDateTimeMinimum);
    const int time = ListColumnWidth::forTimes(metrics, m_use24Hour, kDateTimeMinimum);
    m_list->insertColumn(PictureColumn, QString(), Qt::AlignHCenter, kPictureWidth);
    m_list->insertColumn(DateColumn, Translate("Date"), Qt::AlignHCenter, date);
    m_list->insertColumn(TimeColumn, Translate("Time"), Qt::AlignHCenter, time);
    m_list->insertColumn(SystemColumn, Translate("System"), Qt::AlignHCenter, kSystemWidth);
    // The dialog's layout gives the list its size before it is shown.
    if (layout())
        layout()->activate();
    const int fixed = kPictureWidth + date + time + kSystemWidth;
    // Events gets what is left of the list after the fixed columns, and never less than 0. For
    // example, 600 pixels of contents with date 80 and time 70 leave 600 - 320 = 280.
    m_eventsWidth = std::max(0, m_list->contentsRect().width() - fixed);
    m_list->insertColumn(EventsColumn, Translate("Events"), Qt::AlignLeft, m_eventsWidth);
    m_list->setWholeRowSelection(true);
}

void CNetworkAlertLogDlg::fillFilter()
{
    // Entries of the dialog's template are not systems.
    m_filter->clear();
    // The computer name joins the sorted list beside (All), which stays selected.
    m_filter->addItem(m_allText);
    addToFilter(platform::computerName());
    m_filter->setCurrentIndex(0);
    if (m_filter->currentText().isEmpty())
        m_systemFilter = m_allText;
}

void CNetworkAlertLogDlg::addToFilter(const QString& system)
{
    // A sorted list: the new entry goes before the first that sorts after it.
    int at = 0;
    // A name equal to an entry, without regard to case, goes after that entry. With A and C in the
    // list, B lands at index 1, and so does a.
    while (at < m_filter->count() &&
           QString::compare(m_filter->itemText(at), system, Qt::CaseInsensitive) <= 0)
        ++at;
    m_filter->insertItem(at, system);
}

QString CNetworkAlertLogDlg::shownDate(const QDate& date, int format) const
{
    return DateDisplay::dateToShown(date, format, m_dateFormat);
}

std::optional<QDate> CNetworkAlertLogDlg::typedDate(const QString& text) const
{
    return DateDisplay::shownToDate(text, m_dateFormat, m_dateFormat);
}

void CNetworkAlertLogDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads, and the load is queued so the dialog appears first.
    if (m_opened)
        return;
    m_opened = true;
    reload();
}

void CNetworkAlertLogDlg::apply()
{
    m_apply->setEnabled(false);
    const QString beginning = m_beginningEdit->text();
    const QString ending = m_endingEdit->text();
    const std::optional<QDate> first = typedDate(beginning);
    // On a bad date nothing is stored, so the previous range and filter stay in force.
    if (!first) {
        GwMessageBox::show(Translate("Invalid beginning date"), this);
        m_beginningEdit->setFocus();
        return;
    }
    const std::optional<QDate> last = typedDate(ending);
    if (!last) {
        GwMessageBox::show(Translate("Invalid ending date"), this);
        m_endingEdit->setFocus();
        return;
    }
    if (*first > *last) {
        GwMessageBox::show(
            Translate("The beginning date must be less than or equal to the ending date"), this);
        m_beginningEdit->setFocus();
        return;
    }
    QString range = shownDate(*first, DateDisplay::kMonthNameFormat);
    if (*first != *last)
        range += QStringLiteral("  -  ") + shownDate(*last, DateDisplay::kMonthNameFormat);
    m_range->setText(range);
    m_beginningText = beginning;
    m_endingText = ending;
    m_systemFilter = m_filter->currentText();
    // loadOnce takes kScrollBarRoom off the events column when more than 16 rows show. Adding it
    // back here keeps the base width from shrinking at each Apply: a width of 264 read back
    // becomes 280 again.
    m_eventsWidth = m_list->columnWidth(EventsColumn);
    if (m_list->rowCount() > kRowsWithoutScrollBar)
        m_eventsWidth += kScrollBarRoom;
    load();
}

void CNetworkAlertLogDlg::reload()
{
    // Queued, so the load starts only after the caller, such as a signal handler, has returned.
    QMetaObject::invokeMethod(this, &CNetworkAlertLogDlg::load, Qt::QueuedConnection);
}

void CNetworkAlertLogDlg::load()
{
    // A load asked for while a query runs (the engine's settings, Apply) follows it once.
    if (m_client.isRunning()) {
        m_reloadPending = true;
        return;
    }
    do {
        m_reloadPending = false;
        loadOnce();
    } while (m_reloadPending && !m_closing);
}

void CNetworkAlertLogDlg::loadOnce()
{
    const WaitCursor waitCursor;
    m_list->deleteAllItems();
    bool ok = true;
    const std::optional<QDate> first = typedDate(m_beginningText);
    const std::optional<QDate> last = typedDate(m_endingText);
    // Stored texts that do not parse leave the list empty with ok true: no query is made and no
    // message is shown.
    if (first && last) {
        const QString system = m_systemFilter != m_allText ? m_systemFilter : QString();
        QStringList entries;
        // Every filter entry, (All) included, goes to the table, so only names not yet listed come
        // back as new.
        for (int i = 0; i < m_filter->count(); ++i)
            entries << m_filter->itemText(i);
        m_table.startLoad(entries);
        // The timer is started before the query, so blocks within the first 250 ms stay held until
        // a later block or the showRows after the query.
        m_rowsShown.start();
        // "none" is the engine's word for no server: nothing to ask.
        const QString server = m_setup.server();
        // With no server set, no query is made and ok is false, which gives the same message as a
        // failed connection.
        ok = nal::serverIsSet(server) &&
             m_client.query(server, 0, nal::queryText(*first, *last, system),
                            [this](std::string_view body) { return m_table.take(body); });
        // Rows still held from the last blocks are shown once the query has returned.
        showRows();
        if (!ok && !m_closing)
            GwMessageBox::show(Translate("The Network Alert Log server cannot be connected."),
                               this);
    }
    int width = m_eventsWidth;
    // With more than 16 rows, a scroll bar takes 16 pixels from the events column.
    if (m_list->rowCount() > kRowsWithoutScrollBar)
        width -= kScrollBarRoom;
    m_list->setColumnWidth(EventsColumn, std::max(0, width));
    ++m_loads;
    emit loaded(ok);
}

void CNetworkAlertLogDlg::showRowsNowAndThen()
{
    // With an invalid timer, rows show at once. Otherwise, blocks within 250 ms of the last show
    // leave their rows waiting in m_table.
    if (m_rowsShown.isValid() && m_rowsShown.elapsed() < kShowRowsEveryMs)
        return;
    showRows();
    m_rowsShown.start();
}

void CNetworkAlertLogDlg::showRows()
{
    for (const QString& system : m_table.takeNewSystems())
        addToFilter(system);
    const QList<nal::NalRecord> records = m_table.takeRows();
    if (records.isEmpty())
        return;
    // Each record goes on top of the ones before it: the newest comes first.
    QList<CListRow> rows;
    rows.reserve(records.size());
    // Records are reversed and put at index 0: blocks A,B,C and then D,E give E,D,C,B,A from the
    // top.
    for (auto r = records.crbegin(); r != records.crend(); ++r) {
        CListRow row;
        row.image = r->picture;
        // An invalid date or time shows as an empty cell, and the picture column holds only the
        // image.
        row.texts = {QString(), r->date.isValid() ? shownDate(r->date, m_dateFormat) : QString(),
                     r->time.isValid() ? DateDisplay::timeOfDayToShown(r->time, m_use24Hour)
                                       : QString(),
                     r->system, r->text};
        rows.append(row);
    }
    m_list->insertRows(0, rows);
}

bool CNetworkAlertLogDlg::print()
{
    m_list->setPrintTitle(windowTitle());
    m_list->setPrintSubtitle(m_range->text());
    return m_list->print();
}

void CNetworkAlertLogDlg::done(int result)
{
    // m_closing keeps the load loop and the error box from running after close.
    m_closing = true;
    m_client.abort();
    QDialog::done(result);
}
