#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A byte sink that the server action blocks and data-set texts are written into.
class CBuffer
{
public:
    virtual ~CBuffer() = default;
    // Appends a zero-terminated text; nothing for null.
    virtual void AppendText(const char* text) = 0;
    virtual bool IsReady() const = 0;
    virtual void Append(const char* bytes, std::int32_t count) = 0;
    // Replaces the content by the bytes.
    virtual void Assign(const char* bytes, std::int32_t count) = 0;
};

// A growable block of memory with one position for reading and writing. It owns its block,
// which is always one byte longer than its capacity, and keeps a zero byte behind the content so
// that the content can be read as a text. It grows in steps of the grow step (30 at first), so
// that appending a little at a time does not copy the block every time.
class CMemBuffer : public CBuffer
{
public:
    CMemBuffer() = default;
    CMemBuffer(const CMemBuffer&) = delete;
    CMemBuffer& operator=(const CMemBuffer&) = delete;

    void AppendText(const char* text) override;
    bool IsReady() const override { return true; }
    // Grows the content by the bytes and leaves the position behind them.
    void Append(const char* bytes, std::int32_t count) override;
    void Assign(const char* bytes, std::int32_t count) override;

    // Sets the content's length, keeping what fits; the capacity becomes the next multiple of
    // the grow step above n. Fails for a negative n, or when no block can be had (the buffer is
    // then empty). The position stays.
    virtual bool SetLength(std::int32_t n);
    // Copies up to n bytes from the position into `destination`, which holds n + 1 bytes: a
    // zero byte goes to destination[n]. Advances the position; answers the bytes copied.
    virtual std::int32_t Read(char* destination, std::int32_t n);
    // Copies up to n bytes to the position, never beyond the length; advances the position.
    virtual std::int32_t Write(const char* source, std::int32_t n);
    // Read without moving the position.
    virtual std::int32_t Peek(char* destination, std::int32_t n) const;
    // SetLength, then zeroes the first n bytes.
    virtual bool SetLengthZeroed(std::int32_t n);
    // Takes n when it is positive.
    virtual void SetGrowStep(std::int32_t n);
    virtual std::int32_t GetGrowStep() const { return grow_step; }

    const char* GetData() const { return data.get(); }
    std::int32_t GetLength() const { return length; }
    std::int32_t GetCapacity() const { return capacity; }
    std::int32_t GetPosition() const { return position; }
    void SetPosition(std::int32_t at) { position = at < 0 ? 0 : at > length ? length : at; }

private:
    std::unique_ptr<char[]> data; // capacity + 1 bytes, or null
    std::int32_t position = 0;
    std::int32_t length = 0;
    std::int32_t capacity = 0;
    std::int32_t grow_step = 30;
};

// The length-prefixed form in which the portal server and the control put lists of strings into
// one text: one character giving the number of decimal digits of the length, the length, then
// the string's characters; an empty string is "10". Items follow each other without separators.

// Appends one item to `text`; answers the string's length.
std::size_t AppendCountedString(std::string& text, std::string_view string);
// Reads the item at the start of `text` into `out` (nullopt for an empty string) and answers the
// characters it took. -1, and `out` untouched, when the item is not whole in the text: the
// digits or the characters they count run past it, or a digit is none. A null text (no data)
// takes nothing and leaves `out` as it was.
long ReadCountedString(std::string_view text, std::optional<std::string>& out);

// Reads the items of one text in turn. At the text's end an item is absent; an item that does
// not fit the text breaks the reading, and every item after it is absent too.
struct CountedStringReader
{
    std::string_view rest;
    long taken = 0; // the characters the items read so far took
    bool broken = false;

    bool at_end() const { return rest.empty(); }
    std::optional<std::string> next();
};
