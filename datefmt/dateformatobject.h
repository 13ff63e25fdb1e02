#pragma once

#include "datefmt/dateformatter.h"
#include "datefmt/idateformatter.h"

#include <atomic>

// The component's object: IDateFormatter over a CDateFormatter of its own. It keeps the
// module loaded while it lives.
class CDateFormatObject final : public IDateFormatter {
public:
    static com::HRESULT Create(const com::Guid& iid, void** out);

    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    com::HRESULT FormatDate(const DateFmtVariant* value, const char16_t* pattern, char16_t* result,
                            std::uint32_t capacity, std::uint32_t lcid, std::uint32_t reserved1,
                            std::uint32_t reserved2, std::int16_t* length) override;

private:
    CDateFormatObject();
    ~CDateFormatObject();

    CDateFormatter m_formatter;
    std::atomic<std::uint32_t> m_refs{1};
};
