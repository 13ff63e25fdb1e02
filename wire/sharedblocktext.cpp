/*
 * Appends framed messages to, and takes all waiting text from, a fixed-size shared block whose
 * text ends at its first zero byte, or at the block's end when it has none.
 */
#include "wire/sharedblocktext.h"

#include "wire/wiremessage.h"

#include <cstring>

namespace wire::sharedblock {

namespace {

size_t textLength(const char* block, size_t size)
{
    if (size == 0)
        return 0;
    const void* zero = std::memchr(block, 0, size);
    return zero ? size_t(static_cast<const char*>(zero) - block) : size;
}

} // namespace

int append(char* block, size_t size, std::string_view message)
{
    const size_t end = textLength(block, size);
    // Example: size 10, waiting text 3 and a message of 4 give length 6, needing 7 bytes, exactly
    // the 10 - 3 left.
    const size_t length = message.size() + kTerminator.size();
    // The zero after the text must fit too.
    if (end >= size || size - end < length + 1)
        return -1;
    char* at = block + end;
    std::memcpy(at, message.data(), message.size());
    std::memcpy(at + message.size(), kTerminator.data(), kTerminator.size());
    at[length] = 0;
    return int(length);
}

std::string take(char* block, size_t size)
{
    if (size == 0)
        return {};
    std::string text(block, textLength(block, size));
    // Only the first byte is cleared; the old text behind it stays but is no longer read.
    block[0] = 0;
    return text;
}

} // namespace wire::sharedblock
