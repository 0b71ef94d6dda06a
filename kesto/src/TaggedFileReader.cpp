#include <kesto/TaggedFileReader.h>

#include <kesto/TaggedDataReceiver.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace {

// The line ends among the n bytes (up to 64) at p, as the bits of a word: bit i for p[i]. A
// file's lines are short, and finding each one's end by a search of its own would cost more
// than finding the ends of 64 bytes at once.
std::uint64_t line_ends(const char* p, std::size_t n)
{
#if defined(__SSE2__)
    if (n == 64) {
        const __m128i wanted = _mm_set1_epi8('\n');
        std::uint64_t ends = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            ends |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
                    << (16 * i);
        }
        return ends;
    }
#endif
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < n; ++i)
        ends |= std::uint64_t(p[i] == '\n') << i;
    return ends;
}

} // namespace

TaggedFileReader::TaggedFileReader(TaggedDataReceiver* receiver)
{
    set_receiver(receiver);
}

TaggedFileReader::TaggedFileReader(TaggedDataReceiver* receiver, std::istream& in)
{
    set_receiver(receiver);
    (void)read(in);
}

TaggedFileReader::TaggedFileReader(TaggedDataReceiver* receiver, const char* path)
{
    set_receiver(receiver);
    (void)read(path);
}

int TaggedFileReader::read(std::istream& in)
{
    if (!receiver || receiver->signal_parse_start() != 0) {
        last_error = TaggedDataReceiver::read_refused;
        return last_error;
    }
    bool cut = false;
    bool stopped = false;
    std::string line;
    while (!stopped && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line is handed on as a C text: it ends at a NUL byte.
        std::size_t size = line.size();
        if (std::memchr(line.data(), '\0', size)) {
            cut = true;
            size = std::strlen(line.c_str());
        }
        stopped = feed(line.c_str(), size) != 0;
    }
    // End of input sets eof and fail; bad means the stream itself failed mid-way.
    return finish(stopped, in.bad() || cut);
}

int TaggedFileReader::finish(bool stopped, bool lost_bytes)
{
    // A read the receiver stopped is judged by the receiver alone; one a tag nested too deep
    // ended did not get through, whatever the receiver made of it.
    bool incomplete = is_too_deep() || (!stopped && (lost_bytes || has_pending_tag()));
    int result = receiver->signal_parse_stop();
    if (result == TaggedDataReceiver::read_done && incomplete)
        result = TaggedDataReceiver::read_incomplete;
    last_error = result;
    return last_error;
}

int TaggedFileReader::read(const char* path)
{
    // The file is read in large blocks and its lines handed on where they stand in the block:
    // no line is copied, and a line end is where the line's NUL goes. A stream cannot be read
    // so (what lies beyond a stopped read must stay in it), a file of our own can.
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        last_error = TaggedDataReceiver::read_not_opened;
        return last_error;
    }
    if (!receiver || receiver->signal_parse_start() != 0) {
        ::close(fd);
        last_error = TaggedDataReceiver::read_refused;
        return last_error;
    }
    // As large as a parser's own blocks: larger reads save no time measurably, and the buffer
    // stays in the memory of the process for the whole read.
    constexpr std::size_t block = 64 * 1024;
    // [begin, end) is read and not yet handed on; its line ends from `scanned` on, up to
    // scanned_to, are the bits of `ends` (bit i for the byte at ends_from + i), and there is
    // none in [begin, scanned).
    std::vector<char> buffer(block + 1);
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t ends_from = 0;
    std::size_t scanned_to = 0;
    std::uint64_t ends = 0;
    bool at_end = false;
    bool bad = false;
    bool cut = false;
    bool stopped = false;
    bool has_nul = false; // a block read held a NUL byte: lines are searched for one
    auto hand_on = [&](std::size_t from, std::size_t to) {
        char* line = buffer.data() + from;
        std::size_t n = to - from;
        if (n && line[n - 1] == '\r')
            --n;
        line[n] = '\0';
        if (has_nul && std::memchr(line, '\0', n)) {
            cut = true;
            n = std::strlen(line);
        }
        stopped = feed(line, n) != 0;
    };
    while (!stopped) {
        if (ends) {
            const std::size_t at = ends_from + std::size_t(std::countr_zero(ends));
            ends &= ends - 1;
            hand_on(begin, at);
            begin = at + 1;
            continue;
        }
        if (scanned_to < end) {
            // The next 64 bytes, or what is read of them; a whole 64 only within the buffer.
            ends_from = scanned_to;
            scanned_to = std::min(end, ends_from + 64);
            ends = line_ends(buffer.data() + ends_from, scanned_to - ends_from);
            continue;
        }
        if (at_end) {
            if (begin < end)
                hand_on(begin, end);
            break;
        }
        // The rest of a line moves to the front; a line longer than the room gets more.
        if (begin > 0) {
            std::memmove(buffer.data(), buffer.data() + begin, end - begin);
            end -= begin;
            begin = 0;
        }
        scanned_to = end;
        if (buffer.size() - 1 - end < block / 2)
            buffer.resize(buffer.size() + block);
        const ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - 1 - end);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // As a failed stream: the line it was in is not handed on.
            bad = true;
            break;
        }
        if (n == 0)
            at_end = true;
        if (!has_nul && std::memchr(buffer.data() + end, '\0', std::size_t(n)))
            has_nul = true;
        end += std::size_t(n);
    }
    ::close(fd);
    return finish(stopped, bad || cut);
}
