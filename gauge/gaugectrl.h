#pragma once

#include "gauge/gaugebehaviour.h"
#include "gauge/gaugelinkdata.h"
#include "gauge/gaugepainter.h"
#include "gauge/gaugeprops.h"
#include "gauge/gaugestock.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"

#include <QString>

#include <atomic>
#include <vector>

// The gauge control: its properties with their put rules and follow-up adjustments, its
// dispatch interface, its events through one connection point, its persisted stream and
// property bag, its painting, and the value behaviour with mouse dragging.
class CGaugeCtrl final : public com::IDispatch,
                         public com::IConnectionPointContainer,
                         public com::IPersistStream,
                         public com::IPersistPropertyBag,
                         public com::IControl,
                         public CLinkControl,
                         private GaugeBehaviourHost {
public:
    // A new control at its defaults, with one reference for the caller.
    static com::ComPtr<CGaugeCtrl> Create();

    // IUnknown
    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IDispatch
    com::HRESULT GetIDsOfNames(std::string_view name, com::DispId& id) override;
    com::HRESULT Invoke(com::DispId id, com::InvokeKind kind, std::span<const com::Variant> args,
                        com::Variant* result, com::ExcepInfo* error) override;

    // IConnectionPointContainer
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** out) override;

    // IPersistStream
    com::HRESULT InitNew() override;
    com::HRESULT Load(std::span<const std::uint8_t> data, com::ExcepInfo* error) override;
    com::HRESULT Save(std::vector<std::uint8_t>& out) override;

    // IPersistPropertyBag
    com::HRESULT Load(com::IPropertyBag& bag, com::ExcepInfo* error) override;
    com::HRESULT Save(com::IPropertyBag& bag) override;

    // IControl
    void SetSite(com::IControlSite* site) override;
    void SetExtent(int widthPx, int heightPx) override;
    void GetExtent(int& widthPx, int& heightPx) override;
    void Draw(gdi::DeviceContext& dc, const gdi::Rect& bounds) override;
    void OnMouse(com::MouseAction action, int button, int shift, int x, int y) override;
    void OnKey(com::KeyAction action, int& keyCode, int shift) override;
    void OnFocus(bool focused) override;

    // CLinkControl
    Rect ClientRect() const override;
    bool AmbientUserMode() const override;
    bool IsEnabled() const override { return m_stock.enabled; }
    gdi::OleColor BackColor() const override { return m_stock.backColor; }
    void InvalidateControl() override;
    void UpdateWindowNow() override { InvalidateControl(); }
    void FireError(std::int32_t code, const char* description) override;

    // Read access for painting and tests.
    const CGaugeProps& Props() const { return m_props; }
    int ValueCount() const { return m_data.m_values ? m_data.m_count : 0; }
    double HighMark(int i) const { return m_state[std::size_t(i)].high; }
    double LowMark(int i) const { return m_state[std::size_t(i)].low; }
    bool Dragging() const { return m_behaviour.dragging; }
    const CGaugeLinkData& Data() const { return m_data; }
    bool IsModified() const { return m_modified; }
    // Where templates are kept; the installation's by default.
    void SetTemplateStore(QString path) { m_templateStore = std::move(path); }

private:
    CGaugeCtrl();
    ~CGaugeCtrl();

    com::HRESULT dispatch(com::DispId id, com::InvokeKind kind, std::span<const com::Variant> args,
                          com::Variant* result);
    com::HRESULT getProp(const GaugePropDef& d, com::Variant& out);
    com::HRESULT putProp(const GaugePropDef& d, const com::Variant& value);
    com::HRESULT stockMember(com::DispId id, com::InvokeKind kind,
                             std::span<const com::Variant> args, com::Variant* result);
    com::HRESULT method(com::DispId id, std::span<const com::Variant> args, com::Variant* result);
    void raise(com::HRESULT code, const char* description = "");

    // Stores a number under its put rule and runs the follow-up adjustments.
    void putNumber(GaugeProp p, double v);
    void putText(GaugeProp p, const std::string& text);
    void followUp(GaugeProp p, double old);
    void setNeedlePresets();
    void fitScales();
    void orderScale2Numbers();
    void normaliseZones();
    void layWarningArea();
    void refreshMarkValue(GaugeProp p);
    bool suppressed() const;
    double rangeLow() const;
    double rangeHigh() const;

    void resetPerValue();
    void syncLinkData();
    void changed(com::DispId id);
    bool checkIndex(std::span<const com::Variant> args, const char* description, int& index);
    com::HRESULT applyTemplate(const std::string& section);
    std::string propertyName(int index) const;
    std::string propertyValue(int index);
    bool setPropertyByName(const std::string& name, const std::string& value);
    void fire(com::DispId event, std::initializer_list<com::Variant> args);
    void FireEvent(com::DispId event, std::initializer_list<com::Variant> args) override
    {
        fire(event, args);
    }
    // Dragging: the value whose pointer lies under the point, -1 for none.
    int hitTest(Point p);
    void dragTo(Point p);
    CBorderDraw frameBorder() const;
    gdi::Font font(int dpi) const;
    // The cell and face of value i as the last paint laid them out (or as it would).
    bool cellOf(int i, Rect& cell, Rect& face);
    void refreshPictures();
    // A text word-wrapped on a filled background, instead of the gauge.
    void paintMessage(gdi::DeviceContext& dc, const Rect& bounds, gdi::ColorRef back,
                      const std::string& text);
    com::HRESULT loadFailed(const std::string& what, com::ExcepInfo* error);
    void afterLoad(const std::string& valueText, const std::string& clipText);

    std::atomic<std::uint32_t> m_refs{1};
    com::IControlSite* m_site = nullptr;
    CGaugeProps m_props;
    GaugeStock m_stock;
    CGaugeLinkData m_data;
    com::ConnectionPoint m_events;
    std::vector<GaugeValueState> m_state;
    CGaugeScale m_scale;
    GaugePictures m_pictures;
    std::string m_pictureBytes[3];
    CGaugeBehaviour m_behaviour{m_props, m_data, m_state, *this};
    bool m_templateApplyZBHid = false;
    bool m_modified = false;
    bool m_mouseDown = false;
    com::ExcepInfo m_raised;
    QString m_templateStore;
};
