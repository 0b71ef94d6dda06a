#include <kesto/sValue.h>

#include <kesto/sPtrArray.h>
#include <kesto/sValueTexts.h>

#include "BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The bytes of the shared texts below, each of which may be read whole (get_text_room).
constexpr std::size_t shared_text_bytes = 8;

// Every empty text of every value points here, so that an empty text costs no allocation.
alignas(shared_text_bytes) char shared_empty_text[shared_text_bytes] = {'\0'};

// The same for the texts of one byte ("1", "Y", a flag or a digit in nearly every record): each
// points at its byte's entry here, and freeing it frees nothing. Nothing writes into a value's
// text, so the entries stay as made.
// Made when the library is compiled, so that values made by globals find it whole.
struct ByteTexts
{
    alignas(shared_text_bytes) char texts[256][shared_text_bytes];
};

constexpr ByteTexts make_byte_texts()
{
    ByteTexts made{};
    for (int b = 0; b < 256; ++b)
        made.texts[b][0] = static_cast<char>(b);
    return made;
}

constinit ByteTexts single_byte_texts = make_byte_texts();

// Held while a reading of a value is made and published, so that two threads reading one value
// for the first time make it once.
std::mutex& reading_lock()
{
    static std::mutex lock;
    return lock;
}

// Texts of up to 256 bytes, nearly all values read from files, take blocks kept for reuse (the
// pointer arrays' pools, in steps of eight bytes) instead of heap blocks of their own. The value
// keeps the kind of block its text lies in, so that freeing the text never reads it: a tree
// going away then touches each text only to give its block back.
enum : unsigned char {
    not_owned = 0,    // null, or the shared empty text or a byte text: nothing to free
    chunk_text = sValueTexts::chunk_text, // in a chunk of sValueTexts
    heap_block = 255, // from new[]
    // Else the block's size in pointers (1 to kesto_pointer_blocks::largest_pooled).
};
static_assert(not_owned == 0, "the destructor in the header frees nothing for block 0");

// The chunks of sValueTexts: each begins with the count below, lies at an address that is a
// multiple of its size, and is free again when its count comes down to 0. Its maker adds far
// more to the count than it will ever cut texts from it, when it takes the chunk, so that
// cutting a text costs no change of the count, and takes off what it did not use when it lets
// go.
constexpr std::size_t chunk_bytes = sValueTexts::chunk_bytes;
constexpr long held_by_maker = long(1) << 40;

struct TextChunk
{
    std::atomic<long> count;
};

// Chunks whose texts have all gone, kept for the next maker as the pools keep their blocks: a
// program that reads file after file takes their memory from the heap once. Never destroyed:
// the values of globals may go after every other destructor.
struct FreeChunks
{
    std::mutex lock;
    std::vector<void*> chunks;
};

FreeChunks& free_chunks()
{
    static auto* made = new FreeChunks();
    return *made;
}

void* take_chunk()
{
    {
        FreeChunks& free = free_chunks();
        const std::lock_guard<std::mutex> guard(free.lock);
        if (!free.chunks.empty()) {
            void* chunk = free.chunks.back();
            free.chunks.pop_back();
            return chunk;
        }
    }
    return ::operator new(chunk_bytes, std::align_val_t(chunk_bytes));
}

void drop_from_chunk(void* chunk, long n) noexcept
{
    auto* head = static_cast<TextChunk*>(chunk);
    if (head->count.fetch_sub(n, std::memory_order_acq_rel) != n)
        return;
    head->~TextChunk();
    FreeChunks& free = free_chunks();
    const std::lock_guard<std::mutex> guard(free.lock);
    try {
        free.chunks.push_back(chunk);
    } catch (const std::bad_alloc&) {
        ::operator delete(chunk, std::align_val_t(chunk_bytes));
    }
}

char* new_text_block(std::size_t n, unsigned char& block) // n counts the terminating null
{
    const std::size_t pointers = (n + sizeof(void*) - 1) / sizeof(void*);
    if (pointers <= std::size_t(kesto_pointer_blocks::largest_pooled)) {
        block = static_cast<unsigned char>(pointers);
        return static_cast<char*>(kesto_pointer_blocks::take(int(pointers)));
    }
    block = heap_block;
    return new char[n];
}

void delete_text_block(char* text, unsigned char block) noexcept
{
    if (block == heap_block)
        delete[] text;
    else if (block == chunk_text)
        drop_from_chunk(sValueTexts::chunk_of(text), 1);
    else if (block != not_owned)
        kesto_pointer_blocks::give_back(text, block);
}

// A copy of the text of length bytes (one byte at least), and in block the kind of its block.
char* copy_text(const char* text, std::size_t length, unsigned char& block)
{
    if (length == 1) {
        block = not_owned;
        return single_byte_texts.texts[static_cast<unsigned char>(text[0])];
    }
    char* copy = new_text_block(length + 1, block);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* copy_text(const char* text, unsigned char& block)
{
    return copy_text(text, std::strlen(text), block);
}

bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole text as a double in the "C" number format. Not strtod: the program runs with
// the user's locale set for the C library, and a decimal comma there would make "3.5" read as 3.
// Like strtod, leading blanks and one plus sign are allowed; a number out of the double's range
// does not read.
bool read_whole_double(const char* text, double& out)
{
    const char* p = text;
    while (is_c_space(*p))
        ++p;
    if (*p == '+' && p[1] != '-' && p[1] != '+')
        ++p;
    const char* end = p + std::strlen(p);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || ptr != end)
        return false;
    out = v;
    return true;
}

// Reads a text of one optional sign and at most 18 decimal digits, as nearly every number in a
// file is written, the way strtol would: such a text always fits a long. Any other text (blanks,
// more digits, other characters) is left to strtol, which costs several times as much.
bool read_plain_long(const char* text, long& out)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    const char* const digits = p;
    long v = 0;
    for (; static_cast<unsigned char>(*p - '0') < 10; ++p) {
        if (p - digits == 18)
            return false;
        v = v * 10 + (*p - '0');
    }
    if (p == digits || *p)
        return false;
    out = negative ? -v : v;
    return true;
}

// Whether the whole text is a number in base 10 too large (or small) for a long. Read as a double
// it would lose its last digits and equal its neighbours, so it is neither a long nor a double.
bool is_whole_number_beyond_long(const char* text)
{
    char* end = nullptr;
    errno = 0;
    static_cast<void>(std::strtol(text, &end, 10));
    return errno == ERANGE && end != text && !*end;
}

// Half up, and held to the range of long: texts from files may hold any number.
long round_to_long(double x)
{
    const double r = std::floor(x + 0.5);
    if (std::isnan(r))
        return 0;
    if (r >= 9223372036854775808.0)
        return LONG_MAX;
    if (r < -9223372036854775808.0)
        return LONG_MIN;
    return static_cast<long>(r);
}

template <typename T> char* format_number(T v, unsigned char& block)
{
    std::ostringstream os;
    os.imbue(std::locale::classic()); // stored texts never take a user's digit grouping
    os << v;
    const std::string made = os.str();
    return copy_text(made.data(), made.size(), block);
}

} // namespace

sValue::sValue(const char* text)
{
    if (!text)
        return;
    this->text = *text ? copy_text(text, block) : shared_empty_text;
    flags = is_set;
}

sValue::sValue(const char* text, std::size_t size)
{
    if (!text)
        return;
    this->text = size ? copy_text(text, size, block) : shared_empty_text;
    flags = is_set;
}

sValue::sValue(const sValue& other)
{
    *this = other;
}

sValue& sValue::operator=(const sValue& other)
{
    if (this == &other)
        return *this;
    // The other may be read for the first time on another thread meanwhile: its state is taken as
    // that reading published it, and only the number or text that state vouches for is read.
    const unsigned char seen = other.state();
    clear_string();
    flags = seen;
    if (seen & has_long)
        number.l = other.number.l;
    else if (seen & has_double)
        number.d = other.number.d;
    else if (seen & is_set)
        copy_string(other.text_now());
    return *this;
}

bool sValue::is_empty() const
{
    return state() == 0 || text_now() == shared_empty_text;
}

template <class Read>
bool sValue::reads_as(unsigned char has, unsigned char other, unsigned char failed, Read read) const
{
    const unsigned char seen = state();
    if (seen & has)
        return true;
    if (seen == 0 || (seen & (other | failed)) || !text_now() || !*text_now())
        return false;
    const std::lock_guard<std::mutex> reading(reading_lock());
    // Another thread may have made the reading meanwhile.
    const unsigned char now = flags;
    if (now & has)
        return true;
    if (now & (other | failed))
        return false;
    return read(now);
}

bool sValue::is_long() const
{
    return reads_as(has_long, has_double, long_failed, [this](unsigned char now) {
        if (long v = 0; read_plain_long(text, v)) {
            number.l = v;
            publish_state(is_set | has_long);
            return true;
        }
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text, &end, 10);
        if (*end) {
            publish_state(now | long_failed);
            return false;
        }
        if (errno == ERANGE) {
            publish_state(now | long_failed | double_failed);
            return false;
        }
        number.l = v;
        publish_state(is_set | has_long);
        return true;
    });
}

bool sValue::is_double() const
{
    return reads_as(has_double, has_long, double_failed, [this](unsigned char now) {
        double v = 0;
        // Only a double beyond the longs can be such a text: the test is not made for every
        // reading.
        if (!read_whole_double(text, v) ||
            (!(std::fabs(v) < 9223372036854775808.0) && is_whole_number_beyond_long(text))) {
            publish_state(now | double_failed);
            return false;
        }
        number.d = v;
        publish_state(static_cast<unsigned char>((now & long_failed) | is_set | has_double));
        return true;
    });
}

const char* sValue::make_text() const
{
    if (!(state() & (has_long | has_double)))
        return nullptr;
    const std::lock_guard<std::mutex> reading(reading_lock());
    if (!text) {
        char* made =
            (flags & has_long) ? format_number(number.l, block) : format_number(number.d, block);
        std::atomic_ref<char*>(text).store(made, std::memory_order_release);
    }
    return text;
}

std::size_t sValue::get_text_room() const
{
    constexpr std::size_t most = 64;
    const char* held = text_now();
    if (!held)
        return 0;
    const unsigned char kind = block;
    if (kind >= 1 && kind <= kesto_pointer_blocks::largest_pooled)
        return std::min(std::size_t(kind) * sizeof(void*), most);
    if (kind == chunk_text) {
        // The chunk's bytes up to its end are the chunk's, whatever lies there.
        const auto at = reinterpret_cast<std::uintptr_t>(held);
        const std::size_t to_end = (at | (chunk_bytes - 1)) + 1 - at;
        return std::min(to_end / 8 * 8, most);
    }
    const auto at = reinterpret_cast<std::uintptr_t>(held);
    const auto byte_texts = reinterpret_cast<std::uintptr_t>(&single_byte_texts);
    if (kind == not_owned &&
        (held == shared_empty_text || at - byte_texts < sizeof single_byte_texts))
        return shared_text_bytes;
    return 0;
}

const char* sValue::get_string() const
{
    const char* p = get_pointer();
    return p ? p : shared_empty_text;
}

sValue::operator bool() const
{
    return is_long() && number.l != 0;
}

sValue::operator char() const
{
    return is_long() ? static_cast<char>(number.l) : 0;
}

sValue::operator unsigned char() const
{
    return is_long() ? static_cast<unsigned char>(number.l) : 0;
}

sValue::operator int() const
{
    return is_long() ? static_cast<int>(number.l) : 0;
}

sValue::operator unsigned int() const
{
    return is_long() ? static_cast<unsigned int>(number.l) : 0;
}

sValue::operator long() const
{
    if (is_long())
        return number.l;
    if (is_double())
        return round_to_long(number.d);
    return 0;
}

sValue::operator unsigned long() const
{
    return static_cast<unsigned long>(static_cast<long>(*this));
}

// The long is tried first so that a text such as "12" becomes a long whichever reading comes
// first; it would otherwise read as 0 through the integer conversions after a double reading.
sValue::operator double() const
{
    if (is_long())
        return static_cast<double>(number.l);
    if (is_double())
        return number.d;
    return 0;
}

sValue::operator float() const
{
    return static_cast<float>(static_cast<double>(*this));
}

sValue::operator sColour() const
{
    return sColour(get_pointer());
}

bool sValue::reads_as_number() const
{
    return (state() & has_long) || is_double();
}

double sValue::number_as_double() const
{
    return (state() & has_long) ? static_cast<double>(number.l) : number.d;
}

bool sValue::operator==(const sValue& other) const
{
    // Both sides are read as longs before anything else, so that neither side's state, nor the
    // result, depends on which of the two values is asked.
    const bool this_long = is_long();
    const bool other_long = other.is_long();
    if (this_long && other_long)
        return number.l == other.number.l;
    if (is_nill() || other.is_nill())
        return is_nill() && other.is_nill();
    if (reads_as_number() && other.reads_as_number()) {
        const double a = number_as_double();
        const double b = other.number_as_double();
        return !(a < b) && !(a > b);
    }
    return std::strcmp(get_string(), other.get_string()) == 0;
}

void sValue::write(std::ostream& os) const
{
    const char* p = get_pointer();
    if (!p)
        return;
    for (; *p; ++p) {
        switch (*p) {
        case '<':
            os << "&lt;";
            break;
        case '>':
            os << "&gt;";
            break;
        case '&':
            os << "&amp;";
            break;
        default:
            os.put(*p);
        }
    }
}

std::ostream& operator<<(std::ostream& os, const sValue& value)
{
    value.write(os);
    return os;
}

void sValue::init()
{
    text = nullptr;
    flags = 0;
    block = not_owned;
    number.l = 0;
}

void sValue::reset()
{
    clear_string();
    init();
}

void sValue::set_long(long v)
{
    clear_string();
    number.l = v;
    flags = is_set | has_long;
}

void sValue::set_double(double v)
{
    clear_string();
    number.d = v;
    flags = is_set | has_double;
}

void sValue::clear_string() const
{
    delete_text_block(text, block);
    text = nullptr;
    block = not_owned;
}

void sValue::assign_string(char* new_text)
{
    if (new_text == text)
        return;
    // The values' own texts come in blocks of their own kind: the given one is copied into one
    // and freed.
    unsigned char own_block = not_owned;
    char* own =
        new_text ? (*new_text ? copy_text(new_text, own_block) : shared_empty_text) : nullptr;
    delete[] new_text;
    clear_string();
    text = own;
    block = own_block;
}

void sValue::copy_string(const char* new_text)
{
    if (new_text == text)
        return;
    if (!new_text) {
        clear_string();
        return;
    }
    unsigned char copy_block = not_owned;
    char* copy = *new_text ? copy_text(new_text, copy_block) : shared_empty_text;
    clear_string(); // after the copy: the new text may lie inside the old one
    text = copy;
    block = copy_block;
}

sValueTexts::~sValueTexts()
{
    let_go();
}

void sValueTexts::let_go() noexcept
{
    if (chunk)
        drop_from_chunk(chunk, held_by_maker - handed_out);
    chunk = nullptr;
    next = end = nullptr;
    handed_out = 0;
}

void sValueTexts::drop(void* chunk, long n) noexcept
{
    drop_from_chunk(chunk, n);
}

sValue sValueTexts::make_in_new_chunk(const char* text, std::size_t size)
{
    // Under the address sanitizer every text takes a block of its own, as the pools' blocks do,
    // so that it sees every use of a freed text.
    if (!text || size <= 1 || size > longest_chunk_text || !kesto_pool::pooled)
        return sValue(text, size);
    let_go();
    void* made = take_chunk();
    new (made) TextChunk{held_by_maker};
    chunk = made;
    next = static_cast<char*>(made) + sizeof(TextChunk);
    end = static_cast<char*>(made) + chunk_bytes;
    // A fresh chunk has room for any text of a chunk.
    return make(text, size);
}
