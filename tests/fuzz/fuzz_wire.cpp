// The message cutter and the field readers: any bytes, cut at any point, give whole
// messages without terminators, never more buffered than the limit, and fields that
// lie inside their message.
#include "wire/fieldreader.h"
#include "wire/receivebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool inside(std::string_view part, std::string_view whole)
{
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    wire::ReceiveBuffer buffer(512);
    // The first byte chooses how the input arrives: in pieces of 1 to 16 bytes.
    const std::size_t piece = size ? 1 + data[0] % 16 : 1;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        buffer.append(input.substr(at, piece));
        buffer.cut([&](int, std::string_view rest) {
            check(rest.find("||") == std::string_view::npos);
            wire::FieldReader reader(rest);
            for (int i = 0; i < 64 && !reader.atEnd(); ++i) {
                const auto field = reader.field(i % 2 ? wire::FieldReader::LastMayEnd
                                                      : wire::FieldReader::CommaRequired);
                if (!field && !reader.field(wire::FieldReader::LastMayEnd))
                    break;
                if (field)
                    check(inside(*field, rest));
            }
            const wire::Fields fields(rest);
            for (std::size_t i = 0; i < fields.count(); ++i) {
                check(inside(fields.at(i), rest));
                check(inside(fields.remainder(i), rest));
                (void)fields.integer(i);
                (void)fields.real(i);
            }
            return wire::Flow::Continue;
        });
        check(buffer.size() <= buffer.limit() + piece);
    }
    return 0;
}
