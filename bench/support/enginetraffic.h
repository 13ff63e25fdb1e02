#pragma once

// Engine traffic for the benchmarks: messages as an engine sends them, ended by "||".
#include <cstdio>
#include <random>
#include <string>

struct EngineTraffic {
    std::string bytes;
    size_t messages = 0;
};

// About `size` bytes of messages; `next(text, rng)` appends one message without its "||".
template <typename NextMessage> EngineTraffic makeEngineTraffic(size_t size, NextMessage next)
{
    EngineTraffic out;
    out.bytes.reserve(size + 256);
    std::mt19937 rng(20261212);
    while (out.bytes.size() < size) {
        next(out.bytes, rng);
        out.bytes += "||";
        ++out.messages;
    }
    return out;
}

// A value update (201) with one to eight changed variables out of `variables`.
inline void appendValueUpdate(std::string& text, std::mt19937& rng, int variables)
{
    std::uniform_int_distribution<int> var(0, variables - 1);
    std::uniform_int_distribution<int> records(1, 8);
    std::uniform_real_distribution<double> value(0.0, 260.0);
    char field[64];
    text += "201";
    for (int r = records(rng); r > 0; --r) {
        std::snprintf(field, sizeof field, ",%d,%.1f,%d", var(rng), value(rng), int(rng() % 4));
        text += field;
    }
}
