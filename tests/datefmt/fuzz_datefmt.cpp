// libFuzzer target of the date formatter: any value text, pattern and locale formats or
// fails with E_FAIL, within the result buffer, length 0 on failure.
#include "datefmt/dateformatobject.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::uint32_t kLocales[] = {1033, 2057, 1031, 1036, 1040,
                                             1034, 1043, 1041, 3081, 0x0419};
    static com::ComPtr<IDateFormatter> formatter = [] {
        com::ComPtr<IDateFormatter> f;
        CDateFormatObject::Create(IDateFormatter::iid, f.put());
        return f;
    }();
    if (size < 1)
        return 0;
    const std::uint32_t lcid = kLocales[data[0] % std::size(kLocales)];
    // The rest: a value text and a pattern, UTF-16, split at the middle.
    std::vector<char16_t> units((size - 1) / 2);
    if (!units.empty())
        std::memcpy(units.data(), data + 1, units.size() * 2);
    const std::size_t half = units.size() / 2;
    std::vector<char16_t> pattern(units.begin() + half, units.end());
    pattern.push_back(0);

    DateFmtVariant value{};
    value.vt = DATEFMT_VT_BSTR;
    value.value.text.chars = units.data();
    value.value.text.length = std::uint32_t(half);
    char16_t result[DATEFMT_RESULT_CAPACITY];
    for (int pass = 0; pass < 2; ++pass) {
        std::int16_t length = -1;
        const com::HRESULT hr =
            formatter->FormatDate(&value, pattern.data(), result, 0, lcid, 0, 0, &length);
        if (hr == com::S_OK ? (length < 0 || length > 260 || result[length] != 0)
                            : (hr != com::E_FAIL || length != 0))
            std::abort();
        value.vt = DATEFMT_VT_DATE;
        value.value.date = 36160.0 + (size % 4000) * 17.0;
    }
    return 0;
}
