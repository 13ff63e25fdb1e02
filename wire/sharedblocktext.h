#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text of a shared block: whole messages, each ended by "||", then a zero byte.
// A first byte of zero means nothing is waiting. The writer appends behind what the
// reader has not taken yet; the reader takes everything and zeroes the first byte.
// Callers hold the block's lock around each call.
namespace wire::sharedblock {

// The local engine's two blocks: requests to the engine, answers to the console.
inline constexpr const char* kServerBlock = "GridwardenMaxServer";
inline constexpr const char* kClientBlock = "GridwardenMaxClient";

// Appends the message, "||" and a zero behind the waiting text. Writes nothing and
// returns -1 when that does not fit in the block (a block without any zero is full);
// otherwise returns the characters written, terminator included.
int append(char* block, size_t size, std::string_view message);

// The waiting text (up to the first zero, or the block's end when there is none), which
// is then marked as taken.
std::string take(char* block, size_t size);

} // namespace wire::sharedblock
