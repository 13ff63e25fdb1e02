/*
 * Hosts a component control inside a widget. CreateControl creates it through the class registry,
 * asks for its control and dispatch interfaces, loads the optional initial stream, sets this
 * widget as its site and subscribes a sink to its outgoing events. The sink forwards those events
 * by dispatch id to the handler. After that, the Qt event overrides pass size, painting, mouse,
 * keys, focus and enabled changes on to the control, and each one does nothing while there is no
 * control. Any failure releases everything through releaseControl and keeps the reason for
 * Failure.
 */
#include "pages/controlhost.h"

#include "platform/com/componentloader.h"
#include "platform/com/connectionpoint.h"
#include "platform/gdi/painterdc.h"
#include "shell/translatewindow.h"

#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcControlHost, "gw.controlhost", QtInfoMsg)

namespace {
constexpr com::DispId kEnabledDispId = -514;
constexpr com::DispId kCaptionDispId = -518;

// These are the button bits for the control: left 1, right 2, middle 4. shiftOf uses the same
// scheme for Shift, Control and Alt, so Shift with Control gives 3.
int buttonOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}

int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

// Receives the control's events and hands them to the host's handler.
class CControlHost::Sink final : public com::IDispatch {
public:
    explicit Sink(CControlHost& host) : m_host(host) {}
    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override
    {
        // Only IUnknown and IDispatch are answered, both with the same pointer.
        if (iid != com::IUnknown::iid && iid != com::IDispatch::iid) {
            *out = nullptr;
            return com::E_NOINTERFACE;
        }
        *out = static_cast<com::IDispatch*>(this);
        AddRef();
        return com::S_OK;
    }
    // Owned by the host, which unadvises before it deletes the sink.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    com::HRESULT GetIDsOfNames(std::string_view, com::DispId&) override
    {
        return com::DISP_E_UNKNOWNNAME;
    }
    com::HRESULT Invoke(com::DispId id, com::InvokeKind, std::span<const com::Variant> args,
                        com::Variant*, com::ExcepInfo*) override
    {
        // An event that arrives with no handler set is accepted and dropped.
        if (m_host.m_onEvent)
            m_host.m_onEvent(id, args);
        return com::S_OK;
    }

private:
    CControlHost& m_host;
};

CControlHost::CControlHost(QWidget* parent) : QWidget(parent)
{
    setProperty(kControlHostProperty, true);
    // StrongFocus lets the widget take focus by tab and by click, so key events reach the control.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CControlHost::~CControlHost()
{
    releaseControl();
}

void CControlHost::releaseControl()
{
    // Unadvise runs before the sink is deleted, and SetSite(nullptr) runs before the control is
    // released, so the control keeps no pointer to the freed sink or to this widget. Each step
    // checks or resets, so a second call does nothing.
    if (m_events)
        m_events->Unadvise(m_cookie);
    m_events.reset();
    delete m_sink;
    m_sink = nullptr;
    if (m_control)
        m_control->SetSite(nullptr);
    m_control.reset();
    m_dispatch.reset();
}

void CControlHost::fail(const com::Guid& clsid, const QString& why)
{
    releaseControl();
    m_failure = why;
    qCWarning(lcControlHost).noquote()
        << "control" << QString::fromStdString(clsid.toString()) << "not shown:" << why;
    update();
}

bool CControlHost::CreateControl(const com::Guid& clsid, const QByteArray& initialStream,
                                 const com::ClassRegistry& registry)
{
    // A second CreateControl replaces the control and clears any earlier failure.
    releaseControl();
    m_failure.clear();
    const com::CreateResult created = com::createInstance(registry, clsid, com::IControl::iid);
    if (!created.ok()) {
        fail(clsid, QString::fromStdString(created.message()));
        return false;
    }
    m_control = created.object.as<com::IControl>();
    m_dispatch = m_control.as<com::IDispatch>();
    // Both interfaces are required; the dispatch interface carries the enabled and caption
    // properties.
    if (!m_control || !m_dispatch) {
        fail(clsid, QStringLiteral("the control has no dispatch interface"));
        return false;
    }
    if (!initialStream.isEmpty()) {
        com::ExcepInfo error;
        const auto persist = m_control.as<com::IPersistStream>();
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(initialStream.data()),
                                     std::size_t(initialStream.size()));
        // A stream given to a control without a stream interface fails the same way as a stream
        // that does not load.
        if (!persist || com::failed(persist->Load(bytes, &error))) {
            fail(clsid, QStringLiteral("its initial stream does not load: ") +
                            QString::fromStdString(error.description));
            return false;
        }
    }
    m_control->SetSite(this);
    m_control->SetExtent(width(), height());
    // Events are optional: a control without the container or without the connection point is
    // still shown, only without events.
    if (const auto container = m_control.as<com::IConnectionPointContainer>()) {
        com::IConnectionPoint* point = nullptr;
        // The control's default outgoing interface answers for IDispatch.
        if (com::succeeded(container->FindConnectionPoint(com::IDispatch::iid, &point))) {
            m_events = com::ComPtr<com::IConnectionPoint>::adopt(point);
            m_sink = new Sink(*this);
            m_events->Advise(m_sink, m_cookie);
        }
    }
    // The control starts with the widget's current enabled state, and changeEvent keeps it in step
    // later.
    const com::Variant enabled(isEnabled());
    m_dispatch->Invoke(kEnabledDispId, com::InvokeKind::PropertyPut, {&enabled, 1}, nullptr,
                       nullptr);
    nameAfterCaption();
    update();
    return true;
}

void CControlHost::OnPropertyChanged(com::DispId id)
{
    if (id == kCaptionDispId)
        nameAfterCaption();
}

void CControlHost::nameAfterCaption()
{
    com::Variant caption;
    std::string text;
    // If any step fails, the accessible name stays as it was.
    if (m_dispatch &&
        com::succeeded(m_dispatch->Invoke(kCaptionDispId, com::InvokeKind::PropertyGet, {},
                                          &caption, nullptr)) &&
        com::succeeded(caption.toStr(text)))
        setAccessibleName(QString::fromLatin1(text.c_str()));
}

void CControlHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With no control, the empty frame is a window-coloured fill with a one-pixel border in the
    // Mid colour. The rectangle is shrunk by one so the right and bottom edges fall inside the
    // widget.
    if (!m_control) {
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    // The control draws into an off-screen image that is first filled with the window colour, so
    // the parts it leaves untouched still match the page. Each pixel is painted every time, as the
    // opaque-paint attribute expects. The inner scope ends the device context before the image is
    // drawn.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        gdi::PainterDC dc(&image);
        m_control->Draw(dc, {0, 0, width(), height()});
    }
    painter.drawImage(0, 0, image);
}

void CControlHost::resizeEvent(QResizeEvent*)
{
    if (m_control)
        m_control->SetExtent(width(), height());
}

void CControlHost::mouse(com::MouseAction action, QMouseEvent* event)
{
    if (!m_control)
        return;
    const QPoint p = event->position().toPoint();
    // A move reports every held button; a press, release or double-click reports only the button
    // that changed.
    const Qt::MouseButtons buttons =
        action == com::MouseAction::Move ? event->buttons() : Qt::MouseButtons(event->button());
    m_control->OnMouse(action, buttonOf(buttons), shiftOf(event->modifiers()), p.x(), p.y());
}

void CControlHost::mousePressEvent(QMouseEvent* event)
{
    mouse(com::MouseAction::Down, event);
}
void CControlHost::mouseMoveEvent(QMouseEvent* event)
{
    mouse(com::MouseAction::Move, event);
}
void CControlHost::mouseReleaseEvent(QMouseEvent* event)
{
    mouse(com::MouseAction::Up, event);
}
void CControlHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouse(com::MouseAction::DoubleClick, event);
}

void CControlHost::key(com::KeyAction action, QKeyEvent* event)
{
    if (!m_control) {
        // The event is ignored so the key goes on to the parent widget.
        event->ignore();
        return;
    }
    // Press carries the character as the first UTF-16 unit of the text; Down and Up carry the Qt
    // key code.
    int code = action == com::KeyAction::Press && !event->text().isEmpty()
                   ? event->text().at(0).unicode()
                   : event->key();
    m_control->OnKey(action, code, shiftOf(event->modifiers()));
}

void CControlHost::keyPressEvent(QKeyEvent* event)
{
    key(com::KeyAction::Down, event);
    // A key that produces text reaches the control twice, as Down and then Press; a key without
    // text, such as an arrow, reaches it only as Down.
    if (!event->text().isEmpty())
        key(com::KeyAction::Press, event);
}
void CControlHost::keyReleaseEvent(QKeyEvent* event)
{
    key(com::KeyAction::Up, event);
}

void CControlHost::focusInEvent(QFocusEvent* event)
{
    if (m_control)
        m_control->OnFocus(true);
    QWidget::focusInEvent(event);
}
void CControlHost::focusOutEvent(QFocusEvent* event)
{
    if (m_control)
        m_control->OnFocus(false);
    QWidget::focusOutEvent(event);
}

void CControlHost::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && m_dispatch) {
        const com::Variant enabled(isEnabled());
        m_dispatch->Invoke(kEnabledDispId, com::InvokeKind::PropertyPut, {&enabled, 1}, nullptr,
                           nullptr);
    }
    QWidget::changeEvent(event);
}
