/*
 * Holds bytes in a block that is replaced when its rounded size changes, and packs strings into,
 * or reads them from, one length-prefixed text. The buffer grows through SetLength, which keeps
 * length, capacity, position and the closing zero in agreement; Append first grows the content,
 * then lets Write fill the new room. The counted-string functions do not use the buffer:
 * CountedStringReader calls ReadCountedString on what is left of its text and cuts off the
 * characters it took.
 */
#include "MemBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

void CMemBuffer::AppendText(const char* text)
{
    if (text)
        Append(text, static_cast<std::int32_t>(std::strlen(text)));
}

void CMemBuffer::Append(const char* bytes, std::int32_t count)
{
    if (!bytes || count < 0)
        return;
    const std::int32_t old_length = length;
    // Compared by subtraction, because length + count could overflow before it was tested.
    if (count > INT32_MAX - length || !SetLength(length + count))
        return;
    position = old_length;
    Write(bytes, count);
}

void CMemBuffer::Assign(const char* bytes, std::int32_t count)
{
    // The old content goes first, so null bytes or a negative count leave an empty buffer with no
    // block.
    data.reset();
    length = 0;
    capacity = 0;
    position = 0;
    Append(bytes, count);
}

bool CMemBuffer::SetLength(std::int32_t n)
{
    if (n < 0)
        return false;
    // Strictly above n: with a step of 30, n = 29 gives 30 and n = 30 gives 60. The 64-bit type
    // keeps the rounding from overflowing.
    const std::int64_t wanted = (static_cast<std::int64_t>(n) / grow_step + 1) * grow_step;
    if (wanted >= INT32_MAX)
        return false;
    const auto new_capacity = static_cast<std::int32_t>(wanted);
    if (new_capacity != capacity || !data) {
        std::unique_ptr<char[]> block(new (std::nothrow) char[new_capacity + 1]);
        if (!block) {
            data.reset();
            length = 0;
            capacity = 0;
            return false;
        }
        if (data)
            std::memcpy(block.get(), data.get(), static_cast<std::size_t>(std::min(n, length)));
        data = std::move(block);
    }
    if (n > length)
        std::memset(data.get() + length, 0, static_cast<std::size_t>(n - length));
    length = n;
    data[n] = 0;
    capacity = new_capacity;
    position = std::min(position, length);
    return true;
}

std::int32_t CMemBuffer::Peek(char* destination, std::int32_t n) const
{
    if (!destination || n < 0)
        return 0;
    const std::int32_t count = std::max(0, std::min(n, length - position));
    if (count > 0)
        std::memcpy(destination, data.get() + position, static_cast<std::size_t>(count));
    // After a short copy the bytes from count up to n are left as they were, so callers go by the
    // result.
    destination[n] = 0;
    return count;
}

std::int32_t CMemBuffer::Read(char* destination, std::int32_t n)
{
    const std::int32_t count = Peek(destination, n);
    position += count;
    return count;
}

std::int32_t CMemBuffer::Write(const char* source, std::int32_t n)
{
    if (!source || n < 0)
        return 0;
    const std::int32_t count = std::max(0, std::min(n, length - position));
    if (count > 0)
        std::memcpy(data.get() + position, source, static_cast<std::size_t>(count));
    position += count;
    return count;
}

bool CMemBuffer::SetLengthZeroed(std::int32_t n)
{
    if (!SetLength(n))
        return false;
    std::memset(data.get(), 0, static_cast<std::size_t>(n));
    return true;
}

void CMemBuffer::SetGrowStep(std::int32_t n)
{
    if (n > 0)
        grow_step = n;
}

std::size_t AppendCountedString(std::string& text, std::string_view string)
{
    const std::string digits = std::to_string(string.size());
    // The string abc becomes 13abc: one digit, length 3, then the characters.
    text += static_cast<char>('0' + digits.size());
    text += digits;
    text += string;
    return string.size();
}

long ReadCountedString(std::string_view text, std::optional<std::string>& out)
{
    if (!text.data())
        return 0;
    if (text.empty())
        return -1;
    const char first = text[0];
    // A first character that is no digit counts as 0, so it is taken alone as an empty string. For
    // 13abc digit_count is 1, size 3, start 2 and the result 5.
    const std::size_t digit_count = first >= '0' && first <= '9' ? std::size_t(first - '0') : 0;
    if (digit_count >= text.size())
        return -1;
    std::size_t size = 0;
    for (std::size_t i = 1; i <= digit_count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        size = size * 10 + std::size_t(c - '0');
    }
    const std::size_t start = 1 + digit_count;
    if (size > text.size() - start)
        return -1;
    if (size == 0)
        out.reset();
    else
        out = std::string(text.substr(start, size));
    return static_cast<long>(start + size);
}

std::optional<std::string> CountedStringReader::next()
{
    std::optional<std::string> item;
    if (broken || rest.empty())
        return item;
    const long used = ReadCountedString(rest, item);
    if (used < 0) {
        // rest stays on the bad item, so a loop must test broken as well as at_end().
        broken = true;
        item.reset();
        return item;
    }
    rest.remove_prefix(static_cast<std::size_t>(used));
    taken += used;
    return item;
}
