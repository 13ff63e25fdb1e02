#pragma once

#include "gauge/gaugeprops.h"
#include "gauge/gaugestock.h"

#include <span>
#include <string>
#include <vector>

// The control's persisted stream: version, extent, stock property mask, the stock
// properties, then the persisted values in table order (the link block only when
// LDVER says so).
namespace gaugestream {

inline constexpr std::uint32_t kStockMask = 0x67;
inline constexpr std::int16_t kLinkDataVersion = 5;
inline constexpr std::int16_t kZbVersion = 0x1000;
// Pictures larger than this in either direction are refused.
inline constexpr int kMaxPictureSide = 8192;

std::vector<std::uint8_t> Write(const GaugeStock& stock, const CGaugeProps& props);

struct ReadResult {
    bool ok = true;
    std::string error; // what was wrong and where
};
// Reads into stock and props (which the caller resets first and keeps only on success).
ReadResult Read(std::span<const std::uint8_t> data, GaugeStock& stock, CGaugeProps& props);

// Whether bytes hold a PNG image of at most kMaxPictureSide pixels a side.
bool DecodablePicture(const std::string& bytes);

} // namespace gaugestream
