/*
 * Turns the command arguments into a pattern, a date variant and a locale, creates the formatter
 * from the class registry and calls it. It then prints either the result or an error. Run does all
 * of the work, and usage is its only exit for bad arguments.
 */
#include "datefmt/frontend/datefmtcommand.h"

#include "datefmt/idateformatter.h"
#include "platform/com/componentloader.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <ostream>

namespace {

constexpr std::uint32_t kDefaultLocale = 1033;

std::string hex(com::HRESULT hr)
{
    char text[16];
    // Always eight hex digits with leading zeros, so 1 prints as 0x00000001.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

// "#N" is an automation date, anything else a date text.
std::optional<DateFmtVariant> valueOf(const QString& arg)
{
    DateFmtVariant value{};
    if (arg.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        value.vt = DATEFMT_VT_DATE;
        // A lone "#", or "#" followed by something that is not a number, fails to convert and the
        // whole value is refused.
        value.value.date = arg.mid(1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        value.vt = DATEFMT_VT_BSTR;
        // The text variant points into arg's own UTF-16 buffer, so it is valid only while that
        // string lives. Run's args stay alive through the FormatDate call.
        value.value.text.chars = reinterpret_cast<const char16_t*>(arg.utf16());
        value.value.text.length = std::uint32_t(arg.size());
    }
    return value;
}

} // namespace

CDateFmtCommand::CDateFmtCommand(com::ClassRegistry registry, std::ostream& out, std::ostream& err)
    : m_registry(std::move(registry)), m_out(out), m_err(err)
{}

int CDateFmtCommand::usage()
{
    m_err << "usage: datefmt PATTERN VALUE [LCID]\n"
             "  VALUE is a date text, or #N for the automation date N; LCID defaults to 1033\n";
    return 2;
}

int CDateFmtCommand::Run(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return usage();
    const QString& pattern = args[0];
    const std::optional<DateFmtVariant> value = valueOf(args[1]);
    bool lcidOk = true;
    // A third argument that does not parse as an unsigned number is a usage error, not a fall back
    // to 1033.
    const std::uint32_t lcid = args.size() == 3 ? args[2].toUInt(&lcidOk) : kDefaultLocale;
    if (!value || !lcidOk)
        return usage();

    const com::CreateResult created =
        com::createInstance(m_registry, datefmt::kClsid, IDateFormatter::iid);
    if (!created.ok()) {
        m_err << "datefmt: " << created.message() << "\n";
        return 1;
    }
    // The instance was asked for IDateFormatter::iid, so the returned object is used as that
    // interface.
    auto* formatter = static_cast<IDateFormatter*>(created.object.get());
    char16_t result[DATEFMT_RESULT_CAPACITY];
    std::int16_t length = 0;
    const com::HRESULT hr =
        formatter->FormatDate(&*value, reinterpret_cast<const char16_t*>(pattern.utf16()), result,
                              DATEFMT_RESULT_CAPACITY, lcid, 0, 0, &length);
    if (com::failed(hr)) {
        m_err << "datefmt: the date cannot be formatted (" << hex(hr) << ")\n";
        return 1;
    }
    // Only length units of the buffer are read, so no terminator is relied on.
    m_out << QString::fromUtf16(result, length).toStdString() << "\n";
    return 0;
}
