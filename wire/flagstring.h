#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>

// A set of up to 32 bits as it travels on the wire: one "0" or "1" per bit, bit 0 first.
namespace FlagString {

constexpr int kLength = 32;

// Reads at most the first 32 characters; "1" sets its bit, anything else leaves it clear.
quint32 read(std::string_view text);
// Exactly 32 characters.
std::string write(quint32 bits);

} // namespace FlagString
