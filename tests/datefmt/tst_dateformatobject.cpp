// The component's object through IDateFormatter: pointers, buffers and value texts that
// callers get wrong, and the object counting in the module's usage.
#include "datefmt/dateformatobject.h"
#include "datefmt/namedformats.h"
#include "platform/com/classfactory.h"
#include "platform/com/moduleusage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// This is the date serial of 31 December 1998, as in the C client.
constexpr double kLastDay1998 = 36160;

class FormatObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CDateFormatObject::Create(IDateFormatter::iid, object.put()), com::S_OK);
    }

    // The buffer is filled with '#' and length set to -1 before each call, so a test can see what
    // the call wrote. The locale is always 1033, and both further arguments are 0.
    com::HRESULT format(const DateFmtVariant& value, const char16_t* pattern,
                        std::uint32_t capacity = 0)
    {
        std::fill(std::begin(result), std::end(result), u'#');
        length = -1;
        return object->FormatDate(&value, pattern, result, capacity, 1033, 0, 0, &length);
    }

    static DateFmtVariant date(double d)
    {
        DateFmtVariant v{};
        v.vt = DATEFMT_VT_DATE;
        v.value.date = d;
        return v;
    }
    // The variant points at chars without copying them, so the caller's text must outlive the
    // call.
    static DateFmtVariant text(const char16_t* chars, std::uint32_t length)
    {
        DateFmtVariant v{};
        v.vt = DATEFMT_VT_BSTR;
        v.value.text.chars = chars;
        v.value.text.length = length;
        return v;
    }

    com::ComPtr<IDateFormatter> object;
    char16_t result[DATEFMT_RESULT_CAPACITY];
    std::int16_t length = -1;
};

TEST_F(FormatObject, WritesTheTextAndItsTerminatorWhenTheyFit)
{
    struct Row {
        std::uint32_t capacity;
        com::HRESULT hr;
        std::int16_t length;
    };
    // The capacity counts the terminator: "December" needs 9, so 9 succeeds and 8 or 1 fail. A
    // capacity of 0 means the whole result buffer.
    for (const Row row : {Row{0, com::S_OK, 8}, Row{9, com::S_OK, 8}, Row{8, com::E_FAIL, 0},
                          Row{1, com::E_FAIL, 0}}) {
        SCOPED_TRACE(row.capacity);
        EXPECT_EQ(format(date(kLastDay1998), u"mmmm", row.capacity), row.hr);
        EXPECT_EQ(length, row.length);
        if (row.hr == com::S_OK) {
            EXPECT_EQ(std::u16string_view(result), u"December");
        } else {
            EXPECT_EQ(result[0], u'#'); // left as it was
        }
    }
}

TEST_F(FormatObject, FailsWithoutReadingWhatCallersGetWrong)
{
    // A length far beyond the text: a date text is never that long, so nothing is read.
    const char16_t shortText[] = u"12/31/1998";
    EXPECT_EQ(format(text(shortText, 1000000), u"d"), com::E_FAIL);
    EXPECT_EQ(length, 0);
    // The terminator at index 5 of the 11 units makes the text unreadable as a date.
    EXPECT_EQ(format(text(u"12/31\0/1998", 11), u"d"), com::E_FAIL);
    // A null text fails whether its length is 0 or not.
    EXPECT_EQ(format(text(nullptr, 0), u"d"), com::E_FAIL);
    EXPECT_EQ(format(text(nullptr, 10), u"d"), com::E_FAIL);
    DateFmtVariant other{};
    other.vt = 3;
    EXPECT_EQ(format(other, u"d"), com::E_FAIL);
    EXPECT_EQ(length, 0);
    // The same buffer with its true length of 10 succeeds, showing that the first failure came
    // from the length alone.
    EXPECT_EQ(format(text(shortText, 10), u"mmmm d"), com::S_OK);
    EXPECT_EQ(std::u16string_view(result), u"December 31");
}

TEST_F(FormatObject, ReadsAnUnterminatedPatternNoFurtherThanItKeeps)
{
    // The vector holds kMaxPattern units of 'x' and no terminator. A success with length
    // kMaxExpandedPattern shows the read stopped at the bound instead of running past the vector.
    const std::vector<char16_t> pattern(CDateFormatter::kMaxPattern, u'x');
    EXPECT_EQ(format(date(kLastDay1998), pattern.data()), com::S_OK);
    EXPECT_EQ(length, kMaxExpandedPattern);
}

TEST_F(FormatObject, RefusesMissingPointers)
{
    const DateFmtVariant value = date(kLastDay1998);
    // A missing length pointer is refused first; whenever the length pointer is given, it is set
    // to 0 even for E_POINTER.
    EXPECT_EQ(object->FormatDate(&value, u"d", result, 0, 1033, 0, 0, nullptr), com::E_POINTER);
    EXPECT_EQ(object->FormatDate(nullptr, u"d", result, 0, 1033, 0, 0, &length), com::E_POINTER);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(object->FormatDate(&value, nullptr, result, 0, 1033, 0, 0, &length), com::E_POINTER);
    EXPECT_EQ(object->FormatDate(&value, u"d", nullptr, 0, 1033, 0, 0, &length), com::E_POINTER);
}

// Patterns and texts put together from the pieces formats are made of, in every locale of
// the table and two it lacks: each call formats within the buffer or fails cleanly.
TEST_F(FormatObject, RandomPatternsAndTextsFormatWithinTheBufferOrFail)
{
    const std::u16string pieces[] = {u"d",          u"m",         u"y",           u"c",
                                     u"w",          u"q",         u"D",           u"M",
                                     u"/",          u"-",         u" ",           u"'",
                                     u"short date", u"long date", u"medium date", u"general date",
                                     u"12",         u"31",        u"1998",        u"December",
                                     u",",          u".",         u"é",           u"月"};
    // 3081 and 1049 are the two locales missing from the table.
    const std::uint32_t locales[] = {1033, 2057, 1031, 1036, 1040, 1034, 1043, 1041, 3081, 1049};
    // The fixed seed builds the same 2000 cases on every run, so a failure reproduces.
    std::mt19937 random(14);
    const auto build = [&](int maxPieces) {
        std::u16string out;
        // n runs from 0 to maxPieces - 1. A pattern of up to 299 pieces, such as many copies of
        // "general date", can far exceed kMaxPattern.
        for (int n = int(random() % maxPieces); n > 0; --n)
            out += pieces[random() % std::size(pieces)];
        return out;
    };
    for (int i = 0; i < 2000; ++i) {
        const std::u16string valueText = build(8);
        const std::u16string pattern = build(300);
        // Odd rounds pass text. Even rounds pass serials from -10000 to 2989999, which reach past
        // the last readable date, so failing dates are included.
        const DateFmtVariant value = i % 2 ? text(valueText.data(), std::uint32_t(valueText.size()))
                                           : date(double(random() % 3000000) - 10000.0);
        std::fill(std::begin(result), std::end(result), u'#');
        length = -1;
        const com::HRESULT hr =
            object->FormatDate(&value, pattern.c_str(), result, 0,
                               locales[random() % std::size(locales)], 0, 0, &length);
        // A success must leave the length within kMaxResult with a terminator at result[length];
        // any failure must be E_FAIL with length 0.
        if (hr == com::S_OK) {
            ASSERT_GE(length, 0);
            ASSERT_LE(length, CDateFormatter::kMaxResult);
            ASSERT_EQ(result[length], 0);
        } else {
            ASSERT_EQ(hr, com::E_FAIL);
            ASSERT_EQ(length, 0);
        }
    }
}

TEST(FormatObjectLife, KeepsTheModuleLoadedWhileItLives)
{
    com::ComPtr<com::IUnknown> unknown;
    ASSERT_EQ(CDateFormatObject::Create(com::IUnknown::iid, unknown.put()), com::S_OK);
    // ModuleUsage counts live objects, so the module cannot unload while the IUnknown is held.
    EXPECT_FALSE(com::ModuleUsage::canUnload());
    EXPECT_TRUE(unknown.as<IDateFormatter>());
    EXPECT_FALSE(unknown.as<com::IClassFactory>());
    unknown.reset();
    EXPECT_TRUE(com::ModuleUsage::canUnload());
    // out points at itself, so the check below proves the refused creation cleared it; a refused
    // creation also leaves no live object.
    void* out = &out;
    EXPECT_EQ(CDateFormatObject::Create(com::IClassFactory::iid, &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(com::ModuleUsage::canUnload());
}

TEST(CView, NamesTheSameIdentifiersAsTheComponentModel)
{
    // Field-by-field comparison of the C initializer macros of datefmt32.h with the C++ Guid
    // constants.
    const auto same = [](const DateFmtGuid& c, const com::Guid& g) {
        return c.data1 == g.data1 && c.data2 == g.data2 && c.data3 == g.data3 &&
               std::equal(std::begin(c.data4), std::end(c.data4), g.data4.begin());
    };
    // The macros expand to brace initializers, which is why each one follows the type name
    // directly.
    EXPECT_TRUE(same(DateFmtGuid DATEFMT_IID_IUNKNOWN_INIT, com::IUnknown::iid));
    EXPECT_TRUE(same(DateFmtGuid DATEFMT_IID_ICLASSFACTORY_INIT, com::IClassFactory::iid));
    EXPECT_TRUE(same(DateFmtGuid DATEFMT_IID_IDATEFORMATTER_INIT, IDateFormatter::iid));
    EXPECT_TRUE(same(DateFmtGuid DATEFMT_CLSID_INIT, datefmt::kClsid));
}

} // namespace
