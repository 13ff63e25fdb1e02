// What a client sends the engine's metrics endpoint, whatever it is: requests are cut
// within the bound, and a name that ends up in a label value is escaped into valid UTF-8
// with no bare quote or line feed.
#include "standins/engine/httprequestreader.h"
#include "standins/engine/metricsexposition.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    gwserver::CHttpRequestReader reader(512);
    bool over = false;
    for (qsizetype at = 0; at < bytes.size() && !over; at += 61) { // chunks as a socket gives them
        reader.append(bytes.mid(at, 61).left(reader.room()));
        for (;;) {
            gwserver::CHttpRequestReader::Request request;
            const auto result = reader.next(&request);
            if (result == gwserver::CHttpRequestReader::Result::Incomplete)
                break;
            if (result != gwserver::CHttpRequestReader::Result::Complete) {
                over = true;
                break;
            }
            if (request.method.isEmpty() || request.target.isEmpty() ||
                request.method.size() + request.target.size() > 512)
                std::abort();
        }
        if (reader.room() < 0)
            std::abort();
    }
    const std::string escaped = gwserver::CExpositionWriter::escapedLabelValue(
        std::string_view(bytes.constData(), size_t(bytes.size())));
    const QByteArray text = QByteArray::fromStdString(escaped);
    if (QString::fromUtf8(text).toUtf8() != text || text.contains('\n'))
        std::abort();
    for (qsizetype i = text.indexOf('"'); i >= 0; i = text.indexOf('"', i + 1)) {
        qsizetype backslashes = 0;
        while (i - backslashes > 0 && text[i - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            std::abort();
    }
    return 0;
}
