/*
 * Turns GIF bytes into palette indices and back. Reading pulls bytes through a source that hides
 * whether they come from memory or a file, walks the blocks up to the first image, then lets the
 * LZW decoder write strings of pixels through a row writer that knows the interlace order. Writing
 * checks the view, puts the headers, feeds the pixels row by row to the LZW encoder and closes
 * with the end markers; the file variant encodes in memory first and touches the path afterwards.
 * The decoder and encoder objects hold state for one image, so a new one is made for each call.
 */
#include "GifCodec.h"

#include <platform/Files.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include <unistd.h>

namespace {

// Bounds both directions: it sizes the decoder's arrays and, in the encoder's hash keys, is the
// shift that keeps the pixel clear of the prefix code below it.
constexpr int MaxCodeBits = 12;
constexpr int TableSize = 1 << MaxCodeBits; // 4096 codes
constexpr std::size_t ChunkSize = 16384;

const GifColor White{255, 255, 255};
const GifColor Grey{GifTransparentGrey, GifTransparentGrey, GifTransparentGrey};

// Bytes of a GIF, from memory or from a file read one chunk at a time.
class GifByteSource
{
public:
    GifByteSource(const std::uint8_t* data, std::size_t size) : next(data), end(data + size) {}
    // Both pointers start null, so they compare equal and the first read triggers a refill. The
    // caller keeps the file open for the life of the source and closes it afterwards.
    explicit GifByteSource(std::FILE* file) : file(file), buffer(new std::uint8_t[ChunkSize]) {}

    // False at the end of the data.
    bool get(std::uint8_t& byte)
    {
        if (next == end && !refill())
            return false;
        byte = *next++;
        return true;
    }
    bool read(std::uint8_t* to, std::size_t count)
    {
        // Copies what the current chunk holds, refills and goes on, so a request may span chunks.
        // When it returns false, part of `to` may already have been written.
        while (count > 0) {
            if (next == end && !refill())
                return false;
            std::size_t n = std::min(count, std::size_t(end - next));
            std::memcpy(to, next, n);
            to += n;
            next += n;
            count -= n;
        }
        return true;
    }
    bool skip(std::size_t count)
    {
        // Moves through the chunks by reading, without a seek, so it also works on input that
        // cannot be repositioned.
        while (count > 0) {
            if (next == end && !refill())
                return false;
            std::size_t n = std::min(count, std::size_t(end - next));
            next += n;
            count -= n;
        }
        return true;
    }
    bool read_failed() const { return failed; }

private:
    bool refill()
    {
        // A source over memory has no file, so running out of bytes is simply the end and `failed`
        // stays false.
        if (!file)
            return false;
        std::size_t n = std::fread(buffer.get(), 1, ChunkSize, file);
        // A short but non-empty read is handed out first; if an error caused it, the next call
        // gets nothing and looks at ferror then. That separates a read error from an ordinary end
        // of file, which decode() reports differently.
        if (n == 0) {
            failed = std::ferror(file) != 0;
            return false;
        }
        next = buffer.get();
        end = next + n;
        return true;
    }

    std::FILE* file = nullptr;              // not owned
    std::unique_ptr<std::uint8_t[]> buffer; // the current chunk of a file
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;
    bool failed = false;
};

// Puts decoded pixels into the image's rows in the order the file stores them: top to bottom,
// or the four passes of an interlaced image.
class GifRowWriter
{
public:
    // Needs an image whose size, interlace flag and pixels are already set, since the first run is
    // laid out here. An interlaced image gets runs of one row each, because the next stored row is
    // not the next one in memory.
    explicit GifRowWriter(GifImage& image) : image(image)
    {
        // Rows of a plain image follow one another in memory: one run takes them all.
        if (image.interlaced)
            start_row(0);
        else {
            out = image.pixels.data();
            left = image.pixels.size();
        }
    }

    // Room left in the current run of pixels.
    std::size_t room() const { return left; }
    std::uint8_t* place() const { return out; }
    // `count` (at most room()) pixels were put at place(). False once the image is full.
    bool advance(std::size_t count)
    {
        // `count` must not exceed room(): `left` is unsigned and would wrap. Only when the run is
        // used up does the next row get chosen.
        out += count;
        left -= count;
        if (left > 0)
            return true;
        return next_row();
    }
    // Copies `count` pixels across as many rows as they reach. False once the image is full.
    bool put(const std::uint8_t* from, std::size_t count)
    {
        // Whatever is left of `count` when the image fills up is dropped, so a last string longer
        // than the image does no harm.
        while (count > 0) {
            std::size_t n = std::min(count, left);
            std::memcpy(out, from, n);
            from += n;
            count -= n;
            if (!advance(n))
                return false;
        }
        return true;
    }
    bool full() const { return is_full; }

private:
    static constexpr int PassStart[4] = {0, 4, 2, 1};
    static constexpr int PassStep[4] = {8, 8, 4, 2};

    void start_row(int r)
    {
        row = r;
        out = image.pixels.data() + std::size_t(r) * std::size_t(image.width);
        left = std::size_t(image.width);
    }
    bool next_row()
    {
        if (image.interlaced) {
            // Steps within the pass, and moves to the next pass once the row falls below the
            // image. The loop is needed because a low image can have passes without rows. With
            // height 5 the order is 0, 4, 2, 1, 3: 0 + 8 is past the end, so pass 1 starts at 4;
            // 12 gives pass 2 at row 2; 6 gives pass 3 at row 1, then 3; 5 ends the image.
            int r = row + PassStep[pass];
            while (r >= image.height) {
                if (++pass == 4)
                    break;
                r = PassStart[pass];
            }
            if (pass < 4) {
                start_row(r);
                return true;
            }
        }
        is_full = true;
        out = nullptr;
        return false;
    }

    GifImage& image;
    std::uint8_t* out = nullptr;
    std::size_t left = 0;
    int row = 0;
    int pass = 0;
    bool is_full = false;
};

enum class CodeRead { code, data_end, file_end };

// Variable-length LZW of the GIF image data: codes least significant bit first, from data
// sub-blocks; strings unwound through the prefix chain.
class LzwDecoder
{
public:
    LzwDecoder(GifByteSource& source, int code_size) : source(source), root_bits(code_size)
    {
        // The two codes after the roots are reserved, and strings are defined from the one after
        // them. Code size 2 gives clear 4, end 5 and first free 6, read 3 bits at a time.
        clear_code = 1 << code_size;
        end_code = clear_code + 1;
        first_free = clear_code + 2;
        // The roots are set once and survive reset(), which only moves `next_free` back. Code size
        // 9 makes 512 roots, whose pixel values keep their low 8 bits.
        for (int i = 0; i < clear_code; ++i) {
            suffix[i] = std::uint8_t(i);
            first[i] = std::uint8_t(i);
            length[i] = 1;
        }
        reset();
    }

    GifStatus decode(GifRowWriter& rows)
    {
        // Each code after the first one following a clear also defines a new string, the previous
        // string plus one pixel. With code size 2, the codes 4, 1, 6 mean: clear; pixel 1; then 6
        // equals `next_free`, so it is defined as 1 1 and written. A following 2 defines code 7 as
        // 1 1 2, which makes `next_free` 8, equal to `limit`, and codes become 4 bits wide.
        int previous = -1; // none: the next code must be a root
        for (;;) {
            int code = 0;
            switch (read_code(code)) {
            case CodeRead::code:
                break;
            case CodeRead::data_end:
                return GifStatus::truncated;
            case CodeRead::file_end:
                return GifStatus::truncated;
            }
            // The clear and end codes must be taken out before the tests below, because both are
            // smaller than `next_free` and would pass as defined strings though they have none.
            if (code == clear_code) {
                reset();
                previous = -1;
                continue;
            }
            if (code == end_code)
                return GifStatus::truncated; // the image is not full yet
            // Right after a clear there is no previous string to extend, so nothing is added and
            // just a root is acceptable.
            if (previous < 0) {
                if (code >= clear_code)
                    return GifStatus::bad_code;
            } else if (code > next_free) {
                return GifStatus::bad_code;
            } else if (code == next_free) {
                // The string of the code being defined: the previous string and its first pixel.
                add(previous, first[previous]);
            } else if (next_free < TableSize) {
                add(previous, first[code]);
            }
            // The image being full ends decoding with success; the end code, the block terminator
            // and the trailer are not read.
            if (!emit(code, rows))
                return GifStatus::ok;
            previous = code;
            // Must come after the add above, because the width of the next code depends on it. At
            // 12 bits the width stays, and once all 4096 codes are taken the table is left as it
            // is until a clear code arrives.
            if (next_free == limit && bits < MaxCodeBits) {
                ++bits;
                limit <<= 1;
            }
        }
    }

private:
    void reset()
    {
        bits = root_bits + 1;
        limit = 1 << bits;
        // Old entries stay in the arrays but cannot be reached: a code above `next_free` is
        // refused, and one equal to it is defined before it is used.
        next_free = first_free;
    }
    void add(int prefix_code, std::uint8_t pixel)
    {
        // The caller makes sure that `next_free` is below TableSize. A full table has `next_free`
        // at 4096, which a 12-bit code cannot equal or exceed, so the branches of decode() that
        // add without testing for room are not taken then.
        prefix[next_free] = std::uint16_t(prefix_code);
        suffix[next_free] = pixel;
        first[next_free] = first[prefix_code];
        length[next_free] = std::uint16_t(length[prefix_code] + 1);
        ++next_free;
    }

    // Writes the string of `code`; false once the image is full.
    bool emit(int code, GifRowWriter& rows)
    {
        // The prefix chain runs from the last pixel to the first, so the stored length is used to
        // fill the place from its end backwards. This saves a reversal when the string fits in the
        // current run.
        std::size_t count = length[code];
        if (count <= rows.room()) {
            std::uint8_t* out = rows.place();
            for (std::size_t k = count; k-- > 0;) {
                out[k] = suffix[code];
                code = prefix[code];
            }
            return rows.advance(count);
        }
        // The string reaches past the run, so it is built on the side and then split over the rows
        // by put().
        for (std::size_t k = count; k-- > 0;) {
            stack[k] = suffix[code];
            code = prefix[code];
        }
        return rows.put(stack, count);
    }

    CodeRead read_code(int& code)
    {
        // Fewer than 12 bits are held when a byte is added, so the accumulator holds at most 19 of
        // its 32. At 9 bits, two bytes give 16: the low 9 are the code and 7 wait for the next
        // one. Codes may span sub-blocks, so the length bytes are taken out here as they come up.
        while (held < bits) {
            if (block_left == 0) {
                std::uint8_t size = 0;
                if (!source.get(size))
                    return CodeRead::file_end;
                // An empty sub-block ends the image data.
                if (size == 0)
                    return CodeRead::data_end;
                block_left = size;
            }
            std::uint8_t byte = 0;
            if (!source.get(byte))
                return CodeRead::file_end;
            --block_left;
            accumulator |= std::uint32_t(byte) << held;
            held += 8;
        }
        code = int(accumulator & ((1u << bits) - 1));
        accumulator >>= bits;
        held -= bits;
        return CodeRead::code;
    }

    GifByteSource& source;
    int root_bits;
    int clear_code = 0;
    int end_code = 0;
    int first_free = 0;
    int bits = 0;      // current code width
    int limit = 0;     // 1 << bits
    int next_free = 0; // next code to define
    std::uint32_t accumulator = 0;
    int held = 0;       // bits in the accumulator
    int block_left = 0; // bytes left in the current sub-block

    std::uint16_t prefix[TableSize] = {};
    std::uint8_t suffix[TableSize] = {};
    std::uint8_t first[TableSize] = {};   // first pixel of each code's string
    std::uint16_t length[TableSize] = {}; // pixels in each code's string, at most TableSize
    std::uint8_t stack[TableSize] = {};   // a string that crosses rows
};

std::uint16_t le16(const std::uint8_t* p)
{
    // Low byte first: 0x2C, 0x01 gives 0x012C, which is 300.
    return std::uint16_t(p[0] | (p[1] << 8));
}

bool read_color_table(GifByteSource& source, int count, std::array<GifColor, 256>& table)
{
    // `count` comes from 2 << (three bits), so it is 2 to 256 and fits. The table is changed only
    // after all its bytes have been read, and entries from `count` on keep what they held.
    std::uint8_t bytes[256 * 3];
    if (!source.read(bytes, std::size_t(count) * 3))
        return false;
    for (int i = 0; i < count; ++i)
        table[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return true;
}

bool skip_sub_blocks(GifByteSource& source)
{
    // Ends after the empty sub-block that closes the chain, which leaves the source at the next
    // block's introducer.
    for (;;) {
        std::uint8_t size = 0;
        if (!source.get(size))
            return false;
        if (size == 0)
            return true;
        if (!source.skip(size))
            return false;
    }
}

// The palette the image classes take from the file's table: transparency becomes light grey
// with white around it, so that the image lists can mask the grey and still find white.
void make_palette(GifImage& image, const std::array<GifColor, 256>& table, int table_count)
{
    // Without any table the palette stays black and `color_count` 0, even when a transparent index
    // was given.
    if (table_count == 0)
        return;
    image.palette = table;
    bool white_seen =
        std::find(table.begin(), table.begin() + table_count, White) != table.begin() + table_count;
    image.color_count = table_count;
    if (image.transparent_index < 0)
        return;
    // A short table has free entries, and filling them provides white without giving up a colour
    // of the file. This also covers a transparent index beyond the file's table. A full table of
    // 256 has no such room, so entry 255 is given up below when no white was found.
    if (table_count < 256) {
        std::fill(image.palette.begin() + table_count, image.palette.end(), White);
        white_seen = true;
    }
    if (!white_seen)
        image.palette[255] = White;
    // Last, so that the transparent entry is grey even where white was put.
    image.palette[image.transparent_index] = Grey;
    image.color_count = 256;
}

GifStatus decode_image(GifByteSource& source, GifImage& image, std::size_t max_pixels,
                       const std::array<GifColor, 256>& global_table, int global_count)
{
    std::uint8_t descriptor[9];
    if (!source.read(descriptor, sizeof descriptor))
        return GifStatus::truncated;
    // The first four bytes of the descriptor, the position on the screen, are not used: the result
    // is the image alone.
    int width = le16(descriptor + 4);
    int height = le16(descriptor + 6);
    std::uint8_t packed = descriptor[8];
    if (width == 0 || height == 0)
        return GifStatus::bad_dimensions;
    // Both sides are below 65536, so the product fits in 64 bits without care.
    if (width > GifMaxDimension || height > GifMaxDimension ||
        std::size_t(width) * std::size_t(height) > max_pixels)
        return GifStatus::too_large;

    // A copy, so that a local table can replace the global one for this image. The count is
    // replaced along with it.
    std::array<GifColor, 256> table = global_table;
    int table_count = global_count;
    if (packed & 0x80) {
        table_count = 2 << (packed & 7);
        if (!read_color_table(source, table_count, table))
            return GifStatus::truncated;
    }
    std::uint8_t code_size = 0;
    if (!source.get(code_size))
        return GifStatus::truncated;

    try {
        // Zeroed, so that rows not reached in truncated data have a defined index. The size is set
        // after this succeeds, so an image that fails earlier keeps width and height 0.
        image.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return GifStatus::no_memory;
    }
    image.width = width;
    image.height = height;
    image.interlaced = (packed & 0x40) != 0;
    make_palette(image, table, table_count);

    // Tested after the image has been filled in, so that a caller given bad_code_size still gets
    // the size and palette. The upper bound also keeps the first code width, one more than this,
    // within MaxCodeBits.
    if (code_size < 2 || code_size > 9)
        return GifStatus::bad_code_size;
    // The tables take 22 KiB: on the heap, so that threads with small stacks may read too.
    std::unique_ptr<LzwDecoder> decoder;
    try {
        decoder = std::make_unique<LzwDecoder>(source, code_size);
    } catch (const std::bad_alloc&) {
        return GifStatus::no_memory;
    }
    GifRowWriter rows(image);
    return decoder->decode(rows);
}

GifReadResult decode(GifByteSource& source, std::size_t max_pixels)
{
    GifReadResult result;
    auto finish = [&](GifStatus status) {
        // A read error shows up deeper down as missing data, so it replaces whatever status the
        // parser arrived at. The result is moved out here, so finish() may be called just once, as
        // the last step.
        result.status = source.read_failed() ? GifStatus::cannot_open : status;
        return std::move(result);
    };

    std::uint8_t header[13];
    std::size_t got = 0;
    // Byte by byte, so that the count tells the cases apart: fewer than 4 bytes are not a GIF,
    // while 4 to 12 that begin correctly are a truncated one.
    while (got < sizeof header && source.get(header[got]))
        ++got;
    if (got < 4 || std::memcmp(header, "GIF8", 4) != 0)
        return finish(got < 4 && source.read_failed() ? GifStatus::cannot_open
                                                      : GifStatus::not_gif);
    if (got < sizeof header)
        return finish(GifStatus::truncated);

    std::array<GifColor, 256> global_table{};
    int global_count = 0;
    if (header[10] & 0x80) {
        // Three bits give the size: 0 means 2 entries, 7 means 256.
        global_count = 2 << (header[10] & 7);
        if (!read_color_table(source, global_count, global_table))
            return finish(GifStatus::truncated);
    }

    for (;;) {
        std::uint8_t introducer = 0;
        if (!source.get(introducer))
            return finish(GifStatus::truncated);
        // decode_image() fills `result.image` while the argument is evaluated, before finish()
        // moves the result out.
        if (introducer == ',')
            return finish(
                decode_image(source, result.image, max_pixels, global_table, global_count));
        if (introducer == ';')
            return finish(GifStatus::no_image);
        if (introducer != '!')
            return finish(GifStatus::bad_block);

        std::uint8_t label = 0;
        if (!source.get(label))
            return finish(GifStatus::truncated);
        // The graphic control extension comes ahead of the image it describes, so its transparent
        // index is kept in the result until make_palette() needs it. Being a byte, it is always
        // within the 256 palette entries. Its closing empty sub-block is left to
        // skip_sub_blocks(), which passes over other extensions entirely.
        if (label == 0xF9) {
            std::uint8_t size = 0;
            std::uint8_t control[4];
            if (!source.get(size))
                return finish(GifStatus::truncated);
            if (size != 4)
                return finish(GifStatus::bad_block);
            if (!source.read(control, sizeof control))
                return finish(GifStatus::truncated);
            if (control[0] & 1)
                result.image.transparent_index = control[3];
        }
        if (!skip_sub_blocks(source))
            return finish(GifStatus::truncated);
    }
}

// Hashed LZW as the GIF87a writers have it: a 5003-slot open-addressed table of
// (pixel, prefix) keys, cleared and restarted when all 4096 codes are in use; codes go out least
// significant bit first in sub-blocks of 254 bytes.
class LzwEncoder
{
public:
    explicit LzwEncoder(std::vector<std::uint8_t>& out) : out(out) { clear_table(); }

    void start(std::uint8_t pixel)
    {
        // Must come before the first add(): the first pixel becomes the current string, and a
        // clear code opens the data.
        prefix = pixel;
        output(ClearCode);
    }
    void add(std::uint8_t pixel)
    {
        // Extends the current string by the pixel if the table knows the result; otherwise writes
        // the string's code, defines the longer string and starts again from the pixel. Pixel 5
        // after prefix 300 has key 5 * 4096 + 300 = 20780 and first slot 80 ^ 300 = 380. Both
        // parts of the slot are below 4096, so it lies inside the table.
        std::int32_t key = (std::int32_t(pixel) << MaxCodeBits) + prefix;
        int i = (int(pixel) << 4) ^ prefix;
        if (keys[i] == key) {
            prefix = codes[i];
            return;
        }
        if (keys[i] >= 0) {
            // The step is fixed by the first slot: from 380 it is 4623, which leads to 760 after
            // wrapping. As 5003 is prime, the steps visit all slots, and at most 3838 strings are
            // stored between clears, so the search meets an empty slot. That slot, left in `i`,
            // takes the new string.
            int step = i == 0 ? 1 : HashSize - i;
            do {
                i -= step;
                if (i < 0)
                    i += HashSize;
                if (keys[i] == key) {
                    prefix = codes[i];
                    return;
                }
            } while (keys[i] >= 0);
        }
        output(prefix);
        prefix = pixel;
        if (next_free < TableSize) {
            codes[i] = std::uint16_t(next_free++);
            keys[i] = key;
        } else {
            // The string just written stays valid, and the pixel already starts the next one, so
            // nothing is lost by the clear. The flag lets output() write the clear code in the old
            // width, which the reader still uses, before going back to 9 bits.
            clear_table();
            next_free = ClearCode + 2;
            clear_flag = true;
            output(ClearCode);
        }
    }
    void finish()
    {
        // The last string is still pending, since add() writes a code only when a string cannot
        // grow. For a single pixel 5 the codes are 256, 5 and 257, or 27 bits, so the loop pads
        // the last 3 bits to a fourth byte.
        output(prefix);
        output(EndCode);
        while (held > 0) {
            put_byte(std::uint8_t(accumulator));
            accumulator >>= 8;
            held = std::max(held - 8, 0);
        }
        flush_block();
    }

private:
    static constexpr int HashSize = 5003;
    static constexpr int ClearCode = 256;
    static constexpr int EndCode = 257;
    static constexpr int InitialBits = 9;

    void clear_table() { std::fill(std::begin(keys), std::end(keys), -1); }

    void output(int code)
    {
        accumulator |= std::uint32_t(code) << held;
        held += bits;
        while (held >= 8) {
            put_byte(std::uint8_t(accumulator));
            accumulator >>= 8;
            held -= 8;
        }
        // The width changes after the code is written and before add() stores its new string. A
        // reader defines each string one code later, so both sides switch after the same code:
        // here when `next_free` is 512, in LzwDecoder when it reaches `limit`.
        if (next_free > largest || clear_flag) {
            if (clear_flag) {
                bits = InitialBits;
                largest = (1 << bits) - 1;
                clear_flag = false;
            } else {
                ++bits;
                // At 12 bits the limit is 4096 rather than 4095; `next_free` does not exceed it,
                // so the width cannot reach 13.
                largest = bits == MaxCodeBits ? TableSize : (1 << bits) - 1;
            }
        }
    }
    void put_byte(std::uint8_t byte)
    {
        block[block_size++] = byte;
        if (block_size == 254)
            flush_block();
    }
    void flush_block()
    {
        // An empty block would write a zero length, which means the end of the image data.
        if (block_size == 0)
            return;
        out.push_back(std::uint8_t(block_size));
        out.insert(out.end(), block, block + block_size);
        block_size = 0;
    }

    std::vector<std::uint8_t>& out;
    std::int32_t keys[HashSize]; // (pixel << 12) + prefix, -1 = empty
    std::uint16_t codes[HashSize] = {};
    int bits = InitialBits;
    int largest = (1 << InitialBits) - 1;
    int next_free = ClearCode + 2;
    bool clear_flag = false;
    int prefix = 0;
    std::uint32_t accumulator = 0;
    int held = 0;
    std::uint8_t block[254] = {};
    int block_size = 0;
};

void put16(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

// Row `r` of the view as one index per byte; `buffer` holds the unpacked row of small depths.
const std::uint8_t* unpack_row(const GifPixelView& pixels, int r, std::uint8_t* buffer)
{
    const std::uint8_t* row = pixels.top_row + std::ptrdiff_t(r) * pixels.row_step;
    // Returns the caller's own row without a copy, so the result may point into the view or into
    // `buffer`, and in the latter case holds only until the next row is unpacked.
    if (pixels.depth == 8)
        return row;
    for (int x = 0; x < pixels.width; ++x) {
        // At depth 4 the byte 0x3A gives 3 and then 10. At depth 1, pixel 10 is in byte 1, shifted
        // down by 5.
        if (pixels.depth == 4)
            buffer[x] = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        else
            buffer[x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return buffer;
}

} // namespace

const char* GifStatusText(GifStatus status)
{
    switch (status) {
    case GifStatus::ok:
        return "ok";
    case GifStatus::cannot_open:
        return "the file cannot be opened or read";
    case GifStatus::not_gif:
        return "not a GIF file";
    case GifStatus::truncated:
        return "the GIF data end before the image is complete";
    case GifStatus::no_image:
        return "the GIF file holds no image";
    case GifStatus::bad_block:
        return "the GIF file holds a malformed block";
    case GifStatus::bad_dimensions:
        return "the image has no pixels or sides beyond 65535";
    case GifStatus::too_large:
        return "the image is too large";
    case GifStatus::bad_code_size:
        return "the LZW code size is outside 2 to 9";
    case GifStatus::bad_code:
        return "the image data hold an undefined LZW code";
    case GifStatus::no_memory:
        return "out of memory";
    case GifStatus::bad_depth:
        return "GIF Images must be 8 bit or less";
    case GifStatus::cannot_create:
        return "Can't open GIF for writing";
    case GifStatus::write_error:
        return "Write Error in GIF file";
    }
    return "unknown status";
}

GifReadResult DecodeGif(const std::uint8_t* data, std::size_t size, std::size_t max_pixels)
{
    // A null pointer is treated as no data, whatever `size` says, and comes back as not_gif.
    GifByteSource source(data, data ? size : 0);
    return decode(source, max_pixels);
}

GifReadResult ReadGifFile(const std::string& path, std::size_t max_pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        GifReadResult result;
        result.status = GifStatus::cannot_open;
        return result;
    }
    GifReadResult result;
    {
        GifByteSource source(file);
        result = decode(source, max_pixels);
    }
    std::fclose(file);
    return result;
}

namespace {

// The signature, the screen with the palette as its global table (256 entries, black past
// `color_count`), and the descriptor of the one image.
void put_gif_headers(const GifPixelView& pixels, const std::array<GifColor, 256>& palette,
                     int color_count, bool interlaced, std::vector<std::uint8_t>& out)
{
    static const char Signature[] = "GIF87a";
    out.insert(out.end(), Signature, Signature + 6);
    put16(out, pixels.width);
    put16(out, pixels.height);
    out.push_back(0xE7); // global table of 256 entries, 8 bits of colour resolution
    out.push_back(0);    // background
    out.push_back(0);    // aspect
    for (int i = 0; i < 256; ++i) {
        GifColor c = i < color_count ? palette[i] : GifColor{};
        out.push_back(c.red);
        out.push_back(c.green);
        out.push_back(c.blue);
    }
    out.push_back(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, pixels.width);
    put16(out, pixels.height);
    out.push_back(interlaced ? 0x40 : 0);
    out.push_back(8); // minimum code size
}

// Every pixel into the encoder, the rows in the order of the four interlace passes when
// `interlaced`; `buffer` holds one row unpacked to bytes.
void encode_rows(const GifPixelView& pixels, bool interlaced, std::uint8_t* buffer,
                 LzwEncoder& encoder)
{
    // The encoder sees one stream of pixels, so strings run on across row ends, and just the first
    // pixel of the image goes to start(). EncodeGif() has refused empty views, so there is a first
    // pixel.
    bool started = false;
    auto encode_row = [&](int r) {
        const std::uint8_t* row = unpack_row(pixels, r, buffer);
        int x = 0;
        if (!started) {
            encoder.start(row[0]);
            started = true;
            x = 1;
        }
        for (; x < pixels.width; ++x)
            encoder.add(row[x]);
    };
    if (interlaced) {
        static constexpr int Start[4] = {0, 4, 2, 1};
        static constexpr int Step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int r = Start[pass]; r < pixels.height; r += Step[pass])
                encode_row(r);
    } else {
        for (int r = 0; r < pixels.height; ++r)
            encode_row(r);
    }
}

} // namespace

GifStatus EncodeGif(const GifPixelView& pixels, const std::array<GifColor, 256>& palette,
                    int color_count, bool interlaced, std::vector<std::uint8_t>& out)
{
    // Both checks come before `out` is cleared, so a refused view leaves its contents alone.
    if (pixels.depth != 1 && pixels.depth != 4 && pixels.depth != 8)
        return GifStatus::bad_depth;
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > 65535 || pixels.height > 65535 ||
        !pixels.top_row)
        return GifStatus::bad_dimensions;

    std::unique_ptr<LzwEncoder> encoder;
    std::vector<std::uint8_t> buffer;
    try {
        out.clear();
        // The 800 bytes cover the 792 of the headers and colour table. The rest is a guess of half
        // a byte per pixel, capped at 1 MiB; the vector grows if more is needed.
        out.reserve(800 + std::min<std::size_t>(
                              std::size_t(pixels.width) * std::size_t(pixels.height) / 2, 1 << 20));
        buffer.resize(std::size_t(pixels.width));
        encoder = std::make_unique<LzwEncoder>(out);
    } catch (const std::bad_alloc&) {
        return GifStatus::no_memory;
    }

    put_gif_headers(pixels, palette, color_count, interlaced, out);
    encode_rows(pixels, interlaced, buffer.data(), *encoder);
    // Flushes the last partial sub-block, so it has to come before the terminator and the trailer.
    encoder->finish();
    out.push_back(0); // end of the image data
    out.push_back(';');
    return GifStatus::ok;
}

GifStatus EncodeGif(const GifImage& image, std::vector<std::uint8_t>& out)
{
    // The view carries no buffer size, so the pixels are checked here against the sides. Negative
    // sides count as 0 to keep the conversion from wrapping; an empty image passes this test and
    // is refused by the call below.
    if (image.pixels.size() !=
        std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)))
        return GifStatus::bad_dimensions;
    GifPixelView view{image.pixels.data(), image.width, image.width, image.height, 8};
    return EncodeGif(view, image.palette, image.color_count, image.interlaced, out);
}

GifStatus WriteGifFile(const std::string& path, const GifPixelView& pixels,
                       const std::array<GifColor, 256>& palette, int color_count, bool interlaced)
{
    std::vector<std::uint8_t> bytes;
    if (GifStatus status = EncodeGif(pixels, palette, color_count, interlaced, bytes);
        status != GifStatus::ok)
        return status;

    // A device or pipe at the path is written in place: a rename would put a file in its stead.
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return GifStatus::cannot_create;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // The call stands before `&& written` so that it runs even after an earlier failure; the
        // file is thus closed in every case, and errors that only appear on flushing or closing
        // still count.
        written = std::fflush(file) == 0 && written;
        written = std::ferror(file) == 0 && written;
        written = std::fclose(file) == 0 && written;
        return written ? GifStatus::ok : GifStatus::write_error;
    }
    // The old file stays whole until the new one is complete.
    AtomicFile file(path);
    if (!file.is_open())
        return GifStatus::cannot_create;
    // commit() is reached only when the whole write succeeded.
    return file.write(bytes.data(), bytes.size()) && file.commit() ? GifStatus::ok
                                                                   : GifStatus::write_error;
}
