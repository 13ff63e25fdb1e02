/*
 * Edits the threshold zones of one variable, chosen through a meter slot or a text row. The
 * constructor resolves the variable, loads the preview gauge and wires the layout buttons and
 * pictures. It then registers a handler for the engine's threshold reply and asks for the current
 * zones. The zones live in m_zones: putValues shows them in the current layout's edits and redraws
 * the preview, takeValues copies the edits back, and accept checks them and sends them.
 */
#include "pages/thresholddlg.h"

#include "enginelink/engineio.h"
#include "enginelink/messagedispatcher.h"
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/qxgauge.h"
#include "shell/dialogcontrols.h"
#include "shell/gwmessagebox.h"
#include "shell/languagetable.h"
#include "shell/translatewindow.h"
#include "ui_thresholddlg.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace {

const com::Guid kGaugeClass = *com::Guid::parse("{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}");
constexpr int kThresholdReply = 221;
// The picture resource of each layout, indexed by layout 0 to 3.
constexpr std::array<int, 4> kPictures{178, 176, 179, 177}; // by layout

// The edits of each layout's boundaries, lowest first.
constexpr std::array<std::array<int, 4>, 4> kBoundaryEdits{
    {{0, 0, 0, 0}, {1149, 1147, 0, 0}, {1149, 1147, 0, 0}, {1151, 1150, 1148, 1145}}};
// Lists every boundary edit once. Layouts 1 and 2 share edits 1149 and 1147, and a 0 in
// kBoundaryEdits marks a boundary the layout lacks.
constexpr std::array kAllEdits{1145, 1147, 1148, 1150, 1149, 1151};

// The preview's zones of a layout, in scale units.
struct Preview {
    double end;
    short major;
    std::array<double, 6> zones; // danger, caution, normal: start and end each
};
// Layout 3, for example, ends the scale at 5 with danger 0 to 5, caution 1 to 4 and normal 2 to 3,
// so each inner zone covers the middle of the outer one.
constexpr std::array<Preview, 4> kPreviews{{{1, 3, {0, 0, 0, 0, 0, 1}},
                                            {3, 7, {2, 3, 1, 2, 0, 1}},
                                            {3, 7, {0, 1, 1, 2, 2, 3}},
                                            {5, 11, {0, 5, 1, 4, 2, 3}}}};

} // namespace

CThresholdDlg::CThresholdDlg(const UpsDataModel& model, MeterPageIds::Target target, bool loggedIn,
                             MessageDispatcher* dispatcher, QWidget* parent)
    : QDialog(parent), m_dispatcher(dispatcher)
{
    Ui::CThresholdDlg().setupUi(this);
    using MeterPageIds::Target;
    // A slot names a meter and a row names a text row. An index out of range, or a variable beyond
    // the model's count, leaves m_variable at -1, which drops the title suffix, the request and
    // the stored message.
    if (target.type == Target::Slot && target.index >= 0 && target.index < int(model.meters.size()))
        m_variable = model.meters[size_t(target.index)].variable;
    else if (target.type == Target::Row && target.index >= 0 &&
             target.index < int(model.textRows.size()))
        m_variable = model.textRows[size_t(target.index)];
    if (m_variable >= model.variableCount())
        m_variable = -1;
    TranslateWindow(this, true);
    if (m_variable >= 0)
        setWindowTitle(windowTitle() + QStringLiteral(" - ") +
                       Translate(model.variables()[m_variable].name));
    if (CControlHost* host = preview()) {
        QFile stream(QStringLiteral(":/gauges/thresholdpreview.qxg"));
        host->CreateControl(kGaugeClass,
                            stream.open(QIODevice::ReadOnly) ? stream.readAll() : QByteArray());
    }
    for (int layout = 0; layout < 4; ++layout) {
        if (auto* picture = controlById<QLabel>(this, kLayoutPictures[size_t(layout)])) {
            picture->setPixmap(
                QIcon(QStringLiteral(":/thresholds/%1.svg").arg(kPictures[size_t(layout)]))
                    .pixmap(picture->size()));
            // The filter turns a press on a picture into choosing that picture's layout.
            picture->installEventFilter(this);
        }
        if (auto* button = controlById<QRadioButton>(this, kLayoutButtons[size_t(layout)])) {
            connect(button, &QRadioButton::clicked, this,
                    [this, layout] { chooseLayout(layout, false); });
            button->setEnabled(loggedIn);
        }
    }
    for (const int id : kAllEdits) {
        if (auto* edit = controlById<QLineEdit>(this, id))
            edit->setEnabled(loggedIn);
    }
    auto* ok = controlById<QPushButton>(this, 1);
    ok->setEnabled(loggedIn);
    connect(ok, &QPushButton::clicked, this, &CThresholdDlg::accept);
    connect(controlById<QPushButton>(this, 2), &QPushButton::clicked, this, &CThresholdDlg::reject);
    putValues();
    if (m_dispatcher && m_variable >= 0) {
        // The handler is set before the request goes out, so the reply cannot arrive unhandled;
        // ApplyThresholds refuses replies for other variables.
        m_dispatcher->setHandler(kThresholdReply, [this](std::string_view rest) {
            ApplyThresholds(rest);
            return MessageDispatcher::Continue;
        });
        enginelink::sendRequest("220," + std::to_string(m_variable));
    }
}

CThresholdDlg::~CThresholdDlg()
{
    releaseReplies();
}

void CThresholdDlg::releaseReplies()
{
    // Clearing m_dispatcher makes a second call do nothing, as when the destructor runs after
    // accept.
    if (m_dispatcher)
        m_dispatcher->removeHandler(kThresholdReply);
    m_dispatcher = nullptr;
}

CControlHost* CThresholdDlg::preview() const
{
    return dynamic_cast<CControlHost*>(controlById(const_cast<CThresholdDlg*>(this), kPreviewId));
}

QLineEdit* CThresholdDlg::boundaryEdit(int layout, int boundary) const
{
    // Layout 0 has no boundaries, so it never yields an edit, and the unused slots of
    // kBoundaryEdits are never looked up.
    if (layout < 0 || layout > 3 || boundary < 0 ||
        boundary >= ThresholdZones::boundaryCount(layout))
        return nullptr;
    return controlById<QLineEdit>(const_cast<CThresholdDlg*>(this),
                                  kBoundaryEdits[size_t(layout)][size_t(boundary)]);
}

bool CThresholdDlg::ApplyThresholds(std::string_view rest)
{
    const std::optional<ThresholdZones> zones = ThresholdZones::fromReply(rest, m_variable);
    if (!zones)
        return false;
    m_zones = *zones;
    putValues();
    return true;
}

void CThresholdDlg::takeValues()
{
    for (int b = 0; b < ThresholdZones::boundaryCount(m_zones.layout); ++b) {
        if (QLineEdit* edit = boundaryEdit(m_zones.layout, b))
            m_zones.boundaries[size_t(b)] = edit->text();
    }
}

void CThresholdDlg::putValues()
{
    // All edits are hidden first, so only the current layout's boundaries stay visible.
    for (const int id : kAllEdits) {
        if (auto* edit = controlById<QLineEdit>(this, id))
            edit->hide();
    }
    for (int b = 0; b < ThresholdZones::boundaryCount(m_zones.layout); ++b) {
        if (QLineEdit* edit = boundaryEdit(m_zones.layout, b)) {
            edit->setText(m_zones.boundaries[size_t(b)]);
            edit->show();
        }
    }
    if (auto* button = controlById<QRadioButton>(this, kLayoutButtons[size_t(m_zones.layout)]))
        button->setChecked(true);
    refreshPreview();
}

void CThresholdDlg::chooseLayout(int layout, bool fromPicture)
{
    // A picture puts the kept values back; a button keeps what was typed.
    if (!fromPicture)
        takeValues();
    // For example, switching by button from layout 1 to layout 3 keeps the two typed values as the
    // first two boundaries of layout 3 and fills the rest from m_zones. The final takeValues reads
    // the shown edits back, so m_zones matches them.
    m_zones.layout = layout;
    putValues();
    takeValues();
}

bool CThresholdDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Pictures react only while OK is enabled, which is when the operator is logged in, and the
    // press is consumed.
    if (event->type() == QEvent::MouseButtonPress &&
        controlById<QPushButton>(this, 1)->isEnabled()) {
        for (int layout = 0; layout < 4; ++layout) {
            if (watched == controlById(this, kLayoutPictures[size_t(layout)])) {
                chooseLayout(layout, true);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CThresholdDlg::refreshPreview()
{
    CControlHost* host = preview();
    if (!host)
        return;
    CQXGauge g(host->Dispatch());
    const Preview& p = kPreviews[size_t(m_zones.layout)];
    const QString normal = Translate("Normal");
    const QString warning = Translate("Warning");
    const QString danger = Translate("Danger");
    QString labels;
    switch (m_zones.layout) {
    case 1:
        labels = QStringLiteral("|%1||%2||%3").arg(normal, warning, danger);
        break;
    case 2:
        labels = QStringLiteral("|%1||%2||%3").arg(danger, warning, normal);
        break;
    case 3:
        // %2 and %1 repeat here, which gives five labels: danger, warning, normal, warning,
        // danger.
        labels = QStringLiteral("|%1||%2||%3||%2||%1").arg(danger, warning, normal);
        break;
    default:
        labels = QStringLiteral("|%1").arg(normal);
    }
    // Layout 0 keeps whatever start value the gauge already holds.
    if (m_zones.layout != 0)
        g.SetStartValue(0);
    g.SetEndValue(p.end);
    g.SetScale2End(p.end);
    g.SetScale2Major(p.major);
    g.SetScale2String(labels);
    const auto& z = p.zones;
    // Zone starts are set from the outer zone inward, then zone ends from the inner zone outward.
    g.SetDangerStart(z[0]);
    g.SetCautionStart(z[2]);
    g.SetOKStartValue(z[4]);
    g.SetOKEndValue(z[5]);
    g.SetCautionEnd(z[3]);
    g.SetDangerEnd(z[1]);
    if (m_zones.layout >= 2) {
        // Again in reverse, so the normal zone is drawn over caution over danger.
        g.SetDangerEnd(z[1]);
        g.SetCautionEnd(z[3]);
        g.SetOKEndValue(z[5]);
        g.SetOKStartValue(z[4]);
        g.SetCautionStart(z[2]);
        g.SetDangerStart(z[0]);
    }
}

void CThresholdDlg::accept()
{
    takeValues();
    const ThresholdZones::Refusal refusal = m_zones.check();
    if (!refusal.text.isEmpty()) {
        GwMessageBox::show(refusal.text, this, {}, GwMessageBox::Ok | GwMessageBox::Verbatim);
        // Focus goes to the boundary that failed, for example the second edit when it is not above
        // the first.
        if (QLineEdit* edit = boundaryEdit(m_zones.layout, refusal.boundary))
            edit->setFocus();
        return;
    }
    // The reply handler is removed before the message goes out, so no threshold reply that arrives
    // afterwards reaches this dialog.
    releaseReplies();
    // Without a resolved variable the dialog closes as accepted but sends nothing.
    if (m_variable >= 0)
        enginelink::sendRequest(m_zones.message(m_variable));
    QDialog::accept();
}
