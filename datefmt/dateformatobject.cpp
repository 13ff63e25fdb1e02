#include "datefmt/dateformatobject.h"

#include "platform/com/moduleusage.h"

#include <cstddef>
#include <new>

static_assert(sizeof(com::Guid) == sizeof(DateFmtGuid) &&
              offsetof(com::Guid, data4) == offsetof(DateFmtGuid, data4));

namespace {

DateValue valueOf(const DateFmtVariant& v)
{
    if (v.vt == DATEFMT_VT_DATE)
        return DateValue::ofDate(v.value.date);
    // A text longer than any date is not read at all.
    if (v.vt == DATEFMT_VT_BSTR && v.value.text.length <= CDateFormatter::kMaxDateText &&
        (v.value.text.chars || v.value.text.length == 0))
        return DateValue::ofText(
            QString::fromUtf16(v.value.text.chars, qsizetype(v.value.text.length)));
    return {};
}

// The pattern up to its terminator, reading no further than the formatter keeps.
QStringView patternOf(const char16_t* pattern)
{
    qsizetype n = 0;
    while (n < CDateFormatter::kMaxPattern && pattern[n])
        ++n;
    return QStringView(pattern, n);
}

} // namespace

CDateFormatObject::CDateFormatObject()
{
    com::ModuleUsage::objectCreated();
}

CDateFormatObject::~CDateFormatObject()
{
    com::ModuleUsage::objectDestroyed();
}

com::HRESULT CDateFormatObject::Create(const com::Guid& iid, void** out)
{
    auto* object = new (std::nothrow) CDateFormatObject();
    if (!object)
        return com::E_OUTOFMEMORY;
    const com::HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

com::HRESULT CDateFormatObject::QueryInterface(const com::Guid& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    if (iid != com::IUnknown::iid && iid != IDateFormatter::iid) {
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    *out = static_cast<IDateFormatter*>(this);
    AddRef();
    return com::S_OK;
}

std::uint32_t CDateFormatObject::AddRef()
{
    return ++m_refs;
}

std::uint32_t CDateFormatObject::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT CDateFormatObject::FormatDate(const DateFmtVariant* value, const char16_t* pattern,
                                           char16_t* result, std::uint32_t capacity,
                                           std::uint32_t lcid, std::uint32_t, std::uint32_t,
                                           std::int16_t* length)
{
    if (!length)
        return com::E_POINTER;
    *length = 0;
    if (!value || !pattern || !result)
        return com::E_POINTER;
    const std::optional<QString> text =
        m_formatter.format(valueOf(*value), patternOf(pattern), lcid);
    const std::uint32_t room = capacity ? capacity : DATEFMT_RESULT_CAPACITY;
    if (!text || std::uint32_t(text->size()) + 1 > room)
        return com::E_FAIL;
    std::copy_n(reinterpret_cast<const char16_t*>(text->utf16()), text->size(), result);
    result[text->size()] = 0;
    *length = std::int16_t(text->size());
    return com::S_OK;
}
