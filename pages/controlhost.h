#pragma once

#include "platform/com/classregistry.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"

#include <QWidget>

#include <functional>
#include <span>

// A widget that hosts a component's control on a page: it creates the control by class
// identifier through the class registry, loads its initial stream, and hands it size,
// paint, mouse, keys, focus and the enabled state; the control's events reach onEvent.
// A control that cannot be created or loaded leaves an empty frame and one log line.
// Window translation leaves this widget alone (it carries kControlHostProperty).
class CControlHost : public QWidget, public com::IControlSite {
public:
    using EventHandler = std::function<void(com::DispId, std::span<const com::Variant>)>;

    explicit CControlHost(QWidget* parent = nullptr);
    ~CControlHost() override;

    // Creates the control and loads initialStream (none: the control's defaults). The
    // registry is the installation's unless one is given.
    bool CreateControl(
        const com::Guid& clsid, const QByteArray& initialStream,
        const com::ClassRegistry& registry = com::ClassRegistry(com::ClassRegistry::defaultPath()));
    // The control's dispatch interface; null without a control.
    com::IDispatch* Dispatch() const { return m_dispatch.get(); }
    // Why there is no control, empty when there is one.
    const QString& Failure() const { return m_failure; }
    void SetEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }

    // IControlSite
    void InvalidateControl() override { update(); }
    bool AmbientUserMode() const override { return true; }
    // A caption change renames the widget for assistive technology.
    void OnPropertyChanged(com::DispId id) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Sink;
    void releaseControl();
    void nameAfterCaption();
    void fail(const com::Guid& clsid, const QString& why);
    void mouse(com::MouseAction action, QMouseEvent* event);
    void key(com::KeyAction action, QKeyEvent* event);

    com::ComPtr<com::IControl> m_control;
    com::ComPtr<com::IDispatch> m_dispatch;
    com::ComPtr<com::IConnectionPoint> m_events;
    std::uint32_t m_cookie = 0;
    Sink* m_sink = nullptr;
    EventHandler m_onEvent;
    QString m_failure;
};
