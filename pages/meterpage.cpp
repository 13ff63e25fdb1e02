/*
 * Builds and runs the Summary meter page for one meter type. create constructs the page, which
 * loads the type's template, lights, gauges and Meter Type buttons, and then calls initialise.
 * initialise asks the engine for ranges and data and draws every row and meter from the
 * UpsDataModel. OnVariableChanged then redraws whatever shows a changed variable. A click on a
 * gauge, through its event handler, or on a row or caption control, through mousePressEvent and
 * targetOf, opens the settings menu. Its commands open the min/max dialog, pass thresholds to the
 * host, or choose a variable and tell the host to keep the layout.
 */
#include "pages/meterpage.h"

#include "enginelink/engineio.h"
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/gaugeaccessible.h"
#include "pages/metertexts.h"
#include "pages/minmaxdlg.h"
#include "pages/qxgauge.h"
#include "shell/dialogcontrols.h"
#include "shell/elidedtext.h"
#include "shell/languagetable.h"
#include "shell/nestedwait.h"
#include "shell/translatewindow.h"
#include "ui_analogmeterpage.h"
#include "ui_horizontalmeterpage.h"
#include "ui_verticalmeterpage.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>

#include <string>

namespace {

const com::Guid kGaugeClass = *com::Guid::parse("{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}");
constexpr com::DispId kMouseDown = -605;
// The order in which the constructor looks up the three Meter Type radio buttons.
constexpr std::array kKinds{MeterPageIds::Kind::Vertical, MeterPageIds::Kind::Horizontal,
                            MeterPageIds::Kind::Analog};

QByteArray gaugeStream(MeterPageIds::Kind kind)
{
    // Any kind other than vertical or horizontal loads the analog gauge stream.
    const char* name = kind == MeterPageIds::Kind::Vertical     ? ":/gauges/verticalmeter.qxg"
                       : kind == MeterPageIds::Kind::Horizontal ? ":/gauges/horizontalmeter.qxg"
                                                                : ":/gauges/analogmeter.qxg";
    QFile file(QString::fromLatin1(name));
    // A resource that cannot be opened yields an empty stream for CreateControl.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPixmap light(int id)
{
    // This is a 10 by 10 pixmap rendered from the SVG resource named by the id.
    return QIcon(QStringLiteral(":/lights/%1.svg").arg(id)).pixmap(10, 10);
}

void requestRanges(int variable)
{
    // The request text is "202," followed by the variable, so variable 5 sends "202,5".
    enginelink::sendRequest("202," + std::to_string(variable));
}

} // namespace

CMeterPage* CMeterPage::create(Kind kind, UpsDataModel& model, MeterPageHost& host, QWidget* parent)
{
    auto* page = new CMeterPage(kind, model, host, parent);
    // The constructor is protected, so create is the way to get a page. It runs initialise only
    // after construction has finished.
    page->initialise();
    return page;
}

CMeterPage::CMeterPage(Kind kind, UpsDataModel& model, MeterPageHost& host, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_model(model), m_host(host)
{
    switch (kind) {
    case Kind::Vertical:
        Ui::CVerticalMeterPage().setupUi(this);
        break;
    case Kind::Horizontal:
        Ui::CHorizontalMeterPage().setupUi(this);
        break;
    case Kind::Analog:
        Ui::CAnalogMeterPage().setupUi(this);
        break;
    }
    // The order must match SetLight, which picks index 0 for state 1, index 1 for state 2 and
    // index 2 for anything else.
    m_lights = {light(133), light(135), light(139)};
    GaugeAccessible::install();
    createGauges();
    for (const Kind other : kKinds) {
        auto* button = controlById<QRadioButton>(this, MeterPageIds::radioId(other));
        if (!button)
            continue;
        // Only the other types' buttons are connected, so clicking the current type's button does
        // nothing.
        button->setChecked(other == kind);
        if (other != kind)
            connect(button, &QRadioButton::clicked, this,
                    [this, other] { meterTypeClicked(other); });
    }
}

void CMeterPage::createGauges()
{
    const QByteArray stream = gaugeStream(m_kind);
    // The vertical page has 3 slots and the others 4. A slot without a gauge control is skipped.
    for (int slot = 0; slot < MeterPageIds::slotCount(m_kind); ++slot) {
        CControlHost* host = gauge(slot);
        if (!host)
            continue;
        host->CreateControl(kGaugeClass, stream);
        host->SetEventHandler([this, slot, host](com::DispId id,
                                                 std::span<const com::Variant> args) {
            std::int32_t x = 0;
            std::int32_t y = 0;
            // The handler acts only on the mouse-down id with at least four arguments whose third
            // and fourth convert to 32-bit integers. toI4 returning 0 counts as success. The point
            // is taken relative to the host and mapped to screen coordinates.
            if (id != kMouseDown || args.size() < 4 || args[2].toI4(x) != 0 || args[3].toI4(y) != 0)
                return;
            ShowSettingsMenu({Target::Slot, slot}, host->mapToGlobal(QPoint(x, y)));
        });
    }
}

void CMeterPage::initialise()
{
    TranslateWindow(this, true);
    // Meters with no variable (-1) are not asked for ranges.
    for (const MeterRecord& meter : m_model.meters) {
        if (meter.variable != -1)
            requestRanges(meter.variable);
    }
    for (int row = 0; row < MeterPageIds::kRowCount; ++row)
        RefreshRow(row);
    enginelink::sendRequest("200");
    for (int slot = 0; slot < MeterPageIds::slotCount(m_kind); ++slot)
        SetupMeter(slot);
}

CControlHost* CMeterPage::gauge(int slot) const
{
    // slotIds gives 0 for a slot the page lacks, and that yields no host.
    const int id = MeterPageIds::slotIds(m_kind, slot).gauge;
    // The host widget has no meta-object of its own.
    return id ? dynamic_cast<CControlHost*>(controlById(const_cast<CMeterPage*>(this), id))
              : nullptr;
}

void CMeterPage::setText(int ctrlId, const QString& text)
{
    // A missing label is ignored silently.
    if (auto* label = controlById<QLabel>(this, ctrlId))
        setElidedText(label, text);
}

void CMeterPage::RefreshRow(int row)
{
    const MeterPageIds::RowIds ids = MeterPageIds::rowIds(row);
    auto* label = controlById<QLabel>(this, ids.label);
    auto* value = controlById<QLabel>(this, ids.value);
    // The label, value and light must all exist, or the row is left untouched.
    if (!label || !value || !controlById<QLabel>(this, ids.light))
        return;
    const int variable = m_model.textRows[size_t(row)];
    // An empty or out-of-range choice clears both texts and shows the grey light, since state 0
    // picks the third pixmap.
    if (variable < 0 || variable >= m_model.variableCount()) {
        setElidedText(label, {});
        setElidedText(value, {});
        SetLight(ids.light, 0);
        return;
    }
    const UpsVariable& v = m_model.variables()[variable];
    setElidedText(label, Translate(v.name));
    setElidedText(value, MeterTexts::valueWithUnits(v));
    SetLight(ids.light, v.state);
}

void CMeterPage::SetLight(int lightId, int state)
{
    if (auto* light = controlById<QLabel>(this, lightId))
        light->setPixmap(state == 1 ? m_lights[0] : state == 2 ? m_lights[1] : m_lights[2]);
}

bool CMeterPage::SetupMeter(int slot)
{
    if (slot < 0 || slot >= MeterPageIds::slotCount(m_kind))
        return false;
    const MeterRecord& meter = m_model.meters[size_t(slot)];
    if (meter.variable < 0 || meter.variable >= m_model.variableCount())
        return false;
    const MeterPageIds::SlotIds ids = MeterPageIds::slotIds(m_kind, slot);
    CControlHost* host = gauge(slot);
    // A caption or value id of 0 means the page has no such label, so only nonzero ids must
    // resolve.
    if (!host || (ids.caption && !controlById<QLabel>(this, ids.caption)) ||
        (ids.valueText && !controlById<QLabel>(this, ids.valueText)))
        return false;
    const UpsVariable& v = m_model.variables()[meter.variable];
    const QString name = Translate(v.name);
    CQXGauge g(host->Dispatch());
    // The vertical page puts the name and value in labels. The horizontal caption carries the
    // value itself. The analog caption carries the units, and its label shows the bare value text.
    switch (m_kind) {
    case Kind::Vertical:
        setText(ids.caption, name);
        setText(ids.valueText, MeterTexts::valueWithUnits(v));
        break;
    case Kind::Horizontal:
        g.SetCaption(MeterTexts::horizontalCaption(name, v));
        break;
    case Kind::Analog:
        g.SetCaption(MeterTexts::analogCaption(name, v));
        setText(ids.valueText, v.valueText);
        break;
    }
    using L = MeterRecord::Limit;
    const auto& z = meter.zoneLimits;
    g.SetEndValue(meter.scaleEnd());
    g.SetStartValue(meter.scaleStart());
    g.SetScale1End(meter.scaleEnd());
    g.SetScale1Start(meter.scaleStart());
    g.SetDangerEnd(z[L::DangerEnd]);
    g.SetDangerStart(z[L::DangerStart]);
    g.SetCautionEnd(z[L::CautionEnd]);
    g.SetCautionStart(z[L::CautionStart]);
    g.SetOKEndValue(z[L::NormalEnd]);
    g.SetOKStartValue(z[L::NormalStart]);
    g.SetValue(v.valueText);
    GaugeAccessible::describe(host, name, MeterTexts::valueWithUnits(v), v.state);
    return true;
}

bool CMeterPage::OnVariableChanged(int variable)
{
    bool refreshed = false;
    for (int row = 0; row < MeterPageIds::kRowCount; ++row) {
        // One variable may sit in several rows and slots, and each of them is redrawn.
        if (m_model.textRows[size_t(row)] == variable) {
            RefreshRow(row);
            refreshed = true;
        }
    }
    for (int slot = 0; slot < MeterPageIds::slotCount(m_kind); ++slot) {
        if (m_model.meters[size_t(slot)].variable == variable)
            refreshed = SetupMeter(slot) || refreshed;
    }
    return refreshed;
}

void CMeterPage::mousePressEvent(QMouseEvent* event)
{
    QWidget* child = childAt(event->position().toPoint());
    // A child without a "ctrlId" property gives 0, which targetOf rejects, as it does a click on
    // the page itself.
    const int ctrlId = child ? child->property("ctrlId").toInt() : 0;
    if (const auto target = MeterPageIds::targetOf(m_kind, ctrlId))
        ShowSettingsMenu(*target, event->globalPosition().toPoint());
    // The base handler runs whether or not a menu was shown.
    QWidget::mousePressEvent(event);
}

void CMeterPage::ShowSettingsMenu(Target target, const QPoint& screenPoint)
{
    const std::optional<MeterMenu> facts =
        MeterMenu::build(m_model, target, [](const QString& s) { return Translate(s); });
    // A target outside the model's meters and rows shows no menu.
    if (!facts)
        return;
    QMenu menu(this);
    QMenu* variables = menu.addMenu(Translate("Select &Variable"));
    for (const MeterMenu::Item& item : facts->variables) {
        QAction* action = variables->addAction(item.text);
        // The command travels in the action's data. Only actions that carry data count as a
        // choice, so the submenu's own action does not.
        action->setData(item.command);
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
    QAction* minMax = menu.addAction(Translate("Set &Min/Max..."));
    minMax->setData(MeterMenu::kMinMax);
    minMax->setEnabled(facts->minMaxEnabled);
    QAction* thresholds = menu.addAction(Translate("Set &Thresholds..."));
    thresholds->setData(MeterMenu::kThresholds);
    thresholds->setEnabled(facts->thresholdsEnabled);
    int command = -1;
    {
        // The menu runs a loop of its own: the main window keeps this page meanwhile.
        const ModalScope choosing(this);
        if (QAction* chosen = menu.exec(screenPoint); chosen && chosen->data().isValid())
            command = chosen->data().toInt();
    }
    // The command runs only after the modal scope has closed.
    if (command >= 0)
        runMenuCommand(target, command);
}

void CMeterPage::runMenuCommand(Target target, int command)
{
    // Min/max applies only to meters with an index below 4. A row target that asks for it falls
    // through to the variable lookup and gets -1.
    if (command == MeterMenu::kMinMax && target.type == Target::Slot && target.index >= 0 &&
        target.index < MeterPageIds::kSlotCount) {
        CMinMaxDlg dialog(m_model, target.index, this);
        const ModalScope asking(this);
        if (dialog.exec() == QDialog::Accepted) {
            m_host.summaryLayoutChosen();
            // After accepting, the meter's ranges are requested again when it has a variable.
            if (const int variable = m_model.meters[size_t(target.index)].variable; variable >= 0)
                requestRanges(variable);
        }
        return;
    }
    if (command == MeterMenu::kThresholds) {
        m_host.thresholdsChosen(target);
        return;
    }
    // Any other command is read as a variable choice. Unknown commands give -1 and nothing
    // happens.
    const int variable = MeterMenu::variableOf(command, m_model);
    if (variable >= 0)
        chooseVariable(target, variable);
}

void CMeterPage::chooseVariable(Target target, int variable)
{
    if (target.type == Target::Row) {
        // When the model refuses the choice, the host is not told.
        if (!m_model.chooseRowVariable(target.index, variable))
            return;
        RefreshRow(target.index);
    } else {
        if (!m_model.chooseMeterVariable(target.index, variable))
            return;
        // The gauge is drawn when the ranges arrive.
        requestRanges(variable);
    }
    m_host.summaryLayoutChosen();
}

void CMeterPage::meterTypeClicked(Kind kind)
{
    // Only the first click switches: the page is on its way out after it.
    if (++m_radioClicks[size_t(kind)] == 1)
        m_host.meterTypeChosen(int(kind));
}
