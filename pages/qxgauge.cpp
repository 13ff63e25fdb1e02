/*
 * Sets gauge properties through late-bound dispatch calls; each setter passes one value to put
 * under its fixed dispatch identifier.
 */
#include "pages/qxgauge.h"

namespace {
com::Variant text(const QString& s)
{
    // Text goes to the gauge as Latin-1 bytes held in a std::string variant.
    return com::Variant(s.toLatin1().toStdString());
}
} // namespace

void CQXGauge::put(com::DispId id, const com::Variant& value)
{
    if (m_control)
        m_control->Invoke(id, com::InvokeKind::PropertyPut, {&value, 1}, nullptr, nullptr);
}

void CQXGauge::SetCaption(const QString& s)
{
    put(-518, text(s));
}
void CQXGauge::SetCautionStart(double v)
{
    put(43, v);
}
void CQXGauge::SetCautionEnd(double v)
{
    put(44, v);
}
void CQXGauge::SetOKStartValue(double v)
{
    put(68, v);
}
void CQXGauge::SetOKEndValue(double v)
{
    put(69, v);
}
void CQXGauge::SetDangerStart(double v)
{
    put(89, v);
}
void CQXGauge::SetDangerEnd(double v)
{
    put(90, v);
}
void CQXGauge::SetScale2Major(short v)
{
    // The cast makes the property receive a 16-bit integer rather than another numeric type.
    put(115, std::int16_t(v));
}
void CQXGauge::SetEndValue(double v)
{
    put(131, v);
}
void CQXGauge::SetStartValue(double v)
{
    put(132, v);
}
void CQXGauge::SetValue(const QString& s)
{
    put(174, text(s));
}
void CQXGauge::SetScale2End(double v)
{
    put(183, v);
}
void CQXGauge::SetScale1Start(double v)
{
    put(184, v);
}
void CQXGauge::SetScale1End(double v)
{
    put(185, v);
}
void CQXGauge::SetScale2String(const QString& s)
{
    put(191, text(s));
}
