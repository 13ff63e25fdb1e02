#pragma once

#include "platform/com/dispatch.h"

#include <QString>

// The console's wrapper around one gauge on a page: one setter per property the pages
// use, each a property put by the gauge's dispatch identifier. Without a control the
// setters do nothing.
class CQXGauge {
public:
    explicit CQXGauge(com::IDispatch* control = nullptr) : m_control(control) {}
    bool IsAttached() const { return bool(m_control); }

    void SetCaption(const QString& text);
    void SetCautionStart(double v);
    void SetCautionEnd(double v);
    void SetOKStartValue(double v);
    void SetOKEndValue(double v);
    void SetDangerStart(double v);
    void SetDangerEnd(double v);
    void SetScale2Major(short v);
    void SetEndValue(double v);
    void SetStartValue(double v);
    void SetValue(const QString& text);
    void SetScale2End(double v);
    void SetScale1Start(double v);
    void SetScale1End(double v);
    void SetScale2String(const QString& text);

private:
    void put(com::DispId id, const com::Variant& value);

    com::ComPtr<com::IDispatch> m_control;
};
