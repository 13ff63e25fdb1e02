// What a UPS server sends, whatever it is: lines are cut within their bound, words are
// split, readings become the engine's UPS, and no value the engine sends on carries a
// field or message separator, and the zones stay zones.
#include "standins/engine/nutmapping.h"
#include "standins/engine/nutprotocol.h"
#include "standins/engine/upssimulation.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    gwserver::nut::CLineCutter cutter(512);
    QMap<QByteArray, QByteArray> variables;
    for (qsizetype at = 0; at < bytes.size(); at += 97) { // chunks as a socket gives them
        if (!cutter.append(bytes.mid(at, 97)))
            break;
        while (const auto line = cutter.take()) {
            if (line->size() > 512)
                std::abort();
            const auto words = gwserver::nut::splitLine(*line);
            if (words && words->size() == 4 && words->front() == "VAR")
                variables.insert(words->at(2), words->at(3));
        }
    }
    QList<QByteArray> notes;
    const gwserver::CUpsReadings readings = gwserver::nut::readingsFrom(variables, &notes);
    gwserver::CUpsSimulation ups;
    ups.follow(readings, 1);
    ups.follow(readings, 0);
    for (int v = 0; v < ups.variableCount(); ++v) {
        const QByteArray value = ups.wireValue(v) + ups.displayValue(v);
        if (value.contains(',') || value.contains('|'))
            std::abort();
    }
    // Zones placed around the UPS's nominal values stay zones.
    for (int v = 0; v < ups.variableCount(); ++v)
        if (!ups.thresholds(v).valid())
            std::abort();
    for (const gwserver::COutlet& outlet : ups.outlets())
        if (outlet.name.contains(',') || outlet.name.contains('|'))
            std::abort();
    return 0;
}
