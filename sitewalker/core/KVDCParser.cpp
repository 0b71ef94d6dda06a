/*
 * Turns toolbar definitions into atom records, however the text was cut into chunks. Parse adds a
 * chunk to pending_, waits in read_header until the header is whole, then lets parse_lines make
 * records from the CR-ended lines up to an end line. What is not yet read stays in pending_, so
 * ContinueParse and FinishParse go through the same line loop. The header has to come first
 * because top folder records take their server from its URL. HeaderScan follows scanf's rules for
 * the header; item lines are split by the smaller field functions.
 */
#include "KVDCParser.h"

#include "ToolbarCreationRecord.h"

#include <platform/AsciiText.h>

#include <algorithm>

namespace {

constexpr std::string_view end_mark = "@\t@";
constexpr std::string_view folder_item_prefix = "#FolderItem=";

// Item lines separate their fields by blanks and every character below them.
bool is_separator(char c)
{
    // The cast matters where char is signed: characters from 0x80 up would be negative and count
    // as separators.
    return static_cast<unsigned char>(c) <= ' ';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string cut(std::string_view text, std::size_t width)
{
    return std::string(text.substr(0, width));
}

// The header lines are read the way a scanf pattern reads them: a blank of the pattern matches any
// run of white space, conversions skip white space before them, and the first mismatch ends the
// scan with what was read so far kept.
class HeaderScan
{
public:
    explicit HeaderScan(std::string_view text) : text(text) {}

    void blanks()
    {
        while (at < text.size() && is_ascii_space(text[at]))
            ++at;
    }
    bool literal(std::string_view mark)
    {
        // A mismatch leaves the position where it was.
        if (text.substr(at, mark.size()) != mark)
            return false;
        at += mark.size();
        return true;
    }
    bool word(std::string& out)
    {
        blanks();
        const std::size_t start = at;
        while (at < text.size() && !is_ascii_space(text[at]))
            ++at;
        if (at == start)
            return false;
        // The stored text is cut to 255 characters, but the scan has already passed the whole
        // word, so the next conversion does not start in its middle.
        out = cut(text.substr(start, at - start), KVDCParser::text_width);
        return true;
    }
    bool hex(std::uint32_t& out) { return number(16, out); }
    bool decimal(std::int32_t& out)
    {
        std::uint32_t value = 0;
        if (!number(10, value))
            return false;
        out = static_cast<std::int32_t>(value);
        return true;
    }

private:
    // A sign, then the digits of `base` (16 also after a "0x"), keeping the low 32 bits as the
    // scanf conversions do; false when there is no digit.
    bool number(std::uint32_t base, std::uint32_t& out)
    {
        blanks();
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negative = text[at++] == '-';
        // The "0x" is skipped only when a hexadecimal digit follows; otherwise its "0" is read as
        // the number and the scan stops at the "x".
        if (base == 16 && (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X"))
            if (at + 2 < text.size() && ascii_hex_value(text[at + 2]) >= 0)
                at += 2;
        std::uint32_t value = 0;
        const std::size_t start = at;
        for (; at < text.size(); ++at) {
            const int digit = base == 16 ? ascii_hex_value(text[at])
                              : is_digit(text[at]) ? text[at] - '0'
                                                   : -1;
            if (digit < 0)
                break;
            value = value * base + static_cast<std::uint32_t>(digit);
        }
        if (at == start)
            return false;
        // Negation wraps within 32 bits, so "-1" gives 0xFFFFFFFF, which decimal() turns back into
        // -1.
        out = negative ? 0u - value : value;
        return true;
    }

    std::string_view text;
    std::size_t at = 0;
};

// The leading number of a word, as atoi reads it (0 when it has none).
std::int32_t leading_number(std::string_view word)
{
    std::int32_t value = 0;
    HeaderScan scan(word);
    return scan.decimal(value) ? value : 0;
}

// Item lines' numbers keep the low bits of what does not fit, as the portal's own reader does.
template <class Int> Int digits_field(std::string_view line, std::size_t& at)
{
    // Without a digit the result is 0 and `at` stays, so the next field starts at the same
    // character. The unsigned sum wraps without undefined behaviour, and a 16-bit field then keeps
    // the low half: 65537 becomes 1.
    std::uint32_t value = 0;
    for (; at < line.size() && is_digit(line[at]); ++at)
        value = value * 10 + static_cast<std::uint32_t>(line[at] - '0');
    return static_cast<Int>(value);
}

std::string_view word_field(std::string_view line, std::size_t& at)
{
    const std::size_t start = at;
    while (at < line.size() && !is_separator(line[at]))
        ++at;
    return line.substr(start, at - start);
}

void skip_separators(std::string_view line, std::size_t& at)
{
    while (at < line.size() && is_separator(line[at]))
        ++at;
}

} // namespace

void KVDCParser::Reset()
{
    location_.clear();
    version_ = 0;
    view_ = 0;
    url_.clear();
    full_ = 0;
    pending_.clear();
    flags_ = 0;
    awaiting_header_ = false;
    lf_taken_ = false;
    version_at_ = url_at_ = std::string::npos;
    search_from_ = 0;
}

std::uint16_t KVDCParser::Parse(std::string_view chunk, long offset, RecordList& records,
                                ToolbarCreationRecord& info, bool append)
{
    if (append)
        pending_.append(chunk);
    // Offset 0 restarts the header search and drops the old flags, but not the pending text. Reset
    // is what clears that.
    if (offset == 0) {
        flags_ = HeaderRead;
        awaiting_header_ = true;
        lf_taken_ = false;
        version_at_ = url_at_ = std::string::npos;
        search_from_ = 0;
    }
    if (awaiting_header_) {
        const std::size_t body = read_header();
        if (body == std::string::npos)
            return flags_;
        awaiting_header_ = false;
        // The line feed behind the header's CR is still in the text; parse_lines drops it as the
        // rest of a line end.
        pending_.erase(0, body);
    }
    return parse_lines(records, info);
}

std::uint16_t KVDCParser::ContinueParse(RecordList& records, ToolbarCreationRecord& info)
{
    // An offset of -1 cannot be taken for the start of a file, so the header values and flags
    // survive.
    return Parse({}, -1, records, info, false);
}

std::uint16_t KVDCParser::FinishParse(RecordList& records, ToolbarCreationRecord& info)
{
    if (awaiting_header_) {
        // The file ended before its header did: it has no lines.
        pending_.clear();
        awaiting_header_ = false;
        return flags_;
    }
    // Only the part behind the last CR can be an unfinished line. With "\n2 B" pending, a CR is
    // added and the line is read like others; with "\n" alone, the tail is erased and no empty
    // record arises. A second call adds no further CR, as the text then ends in one.
    const std::size_t last_cr = pending_.rfind('\r');
    std::size_t tail = last_cr == std::string::npos ? 0 : last_cr + 1;
    // Line feeds alone after the last line are the rest of its line end, not a line.
    if (pending_.find_first_not_of('\n', tail) != std::string::npos)
        pending_ += '\r';
    else
        pending_.erase(tail);
    return parse_lines(records, info);
}

// Looks for "#Version", then "#URL" behind it, then the CR that ends the URL line. The offsets
// found are kept between calls and stay valid because pending_ only grows at its end until the
// header is whole.
std::size_t KVDCParser::read_header()
{
    constexpr std::string_view version_mark = "#Version";
    constexpr std::string_view url_mark = "#URL";
    if (version_at_ == std::string::npos) {
        version_at_ = pending_.find(version_mark, search_from_);
        if (version_at_ == std::string::npos) {
            // The last seven characters are searched again, since a mark of eight may be split
            // between chunks: with 20 characters pending, the next search starts at 13.
            search_from_ = pending_.size() >= version_mark.size()
                               ? pending_.size() - version_mark.size() + 1
                               : 0;
            return std::string::npos;
        }
        search_from_ = version_at_ + version_mark.size();
    }
    if (url_at_ == std::string::npos) {
        url_at_ = pending_.find(url_mark, search_from_);
        if (url_at_ == std::string::npos) {
            const std::size_t back =
                pending_.size() >= url_mark.size() ? pending_.size() - url_mark.size() + 1 : 0;
            // The maximum keeps the step back from going before the end of the version mark.
            search_from_ = std::max(search_from_, back);
            return std::string::npos;
        }
        search_from_ = url_at_ + url_mark.size();
    }
    const std::size_t cr = pending_.find('\r', search_from_);
    if (cr == std::string::npos) {
        search_from_ = pending_.size();
        return std::string::npos;
    }
    const std::size_t body = cr + 1;

    // Everything the header is read from lies before the body, so that it is the same text
    // however the file was cut into chunks.
    const std::string_view header =
        std::string_view(pending_).substr(version_at_, body - version_at_);
    {
        // The fields must come in this order. The first mismatch ends the chain, and the fields
        // not reached keep their earlier values. The version is hexadecimal: "#Version=10" gives
        // 16.
        HeaderScan scan(header);
        (void)(scan.literal("#Version=") && scan.hex(version_) && (scan.blanks(), true) &&
               scan.literal("#Location=") && scan.word(location_) && (scan.blanks(), true) &&
               scan.literal("#View=") && scan.decimal(view_));
    }
    // No "#FULL" at all means 1, while one without a readable number means 0; "#FULL=2" gives 2.
    const std::size_t full_at = header.find("#FULL");
    full_ = 1;
    if (full_at != std::string_view::npos) {
        HeaderScan scan(header.substr(full_at));
        std::string word;
        full_ = scan.literal("#FULL=") && scan.word(word) ? leading_number(word) : 0;
    }
    {
        // url_at_ counts from the start of pending_, the header from version_at_, hence the
        // difference.
        HeaderScan scan(header.substr(url_at_ - version_at_));
        (void)(scan.literal("#URL=") && scan.word(url_));
    }
    return body;
}

// "@Tools" gives the name "Tools" and the type path "/TopFolder/Tools". The path is built from the
// uncut name and has its own width limit.
std::unique_ptr<AtomRecord> KVDCParser::top_folder_record(std::string_view name) const
{
    auto record = std::make_unique<AtomRecord>();
    record->name = cut(name, AtomRecord::name_width);
    record->server = cut(url_, AtomRecord::server_width);
    record->type_path = cut("/TopFolder/" + std::string(name), AtomRecord::type_path_width);
    return record;
}

std::uint16_t KVDCParser::parse_lines(RecordList& records, ToolbarCreationRecord& info)
{
    // EndLineMet speaks of this call alone, whereas ItemMade stays set until a new file starts or
    // Reset.
    flags_ &= ~EndLineMet;
    // The lines are views into pending_, so it must not change before the loop is over.
    const std::string_view text(pending_);
    std::size_t pos = 0;
    // The line feed of the last line end was taken with it when it came alone.
    bool feed_due = !lf_taken_;
    for (std::size_t cr = text.find('\r', pos); cr != std::string_view::npos;
         cr = text.find('\r', pos)) {
        std::size_t start = pos;
        // At most one line feed is dropped, as the second half of a CR LF; a further one stays
        // part of the line.
        if (feed_due && start < cr && text[start] == '\n')
            ++start;
        feed_due = true;
        lf_taken_ = false;
        std::string_view line = text.substr(start, cr - start);
        pos = cr + 1;
        // This test must precede the one for "@", because an end line also begins with that
        // character and would become a top folder.
        if (line.substr(0, end_mark.size()) == end_mark) {
            flags_ |= EndLineMet;
            info.name = std::string(line.substr(end_mark.size()));
            break;
        }
        // Top folder records do not set ItemMade, so a toolbar with nothing else can be told
        // apart.
        if (!line.empty() && line[0] == '@') {
            records.push_back(top_folder_record(line.substr(1)));
            continue;
        }
        if (line.substr(0, folder_item_prefix.size()) == folder_item_prefix)
            line.remove_prefix(folder_item_prefix.size());
        // An empty line becomes a record too, with zero numbers and empty texts.
        records.push_back(ParseFolderItem(line));
        flags_ |= ItemMade;
    }
    // `pos` is behind the last CR used, so an unfinished line, or the toolbar behind an end line,
    // stays for the next call.
    pending_.erase(0, pos);
    // After a chunk "1 A\r\n" just the line feed is left. It is dropped now and remembered in
    // lf_taken_, so that a line feed opening the next chunk is treated as in an uncut text.
    if (pending_ == "\n" && !lf_taken_) {
        pending_.clear();
        lf_taken_ = true;
    }
    return flags_;
}

// "7 Home srv /F a.gif app 3 x=1 y" gives id 7, the five words in order, 3 children and the
// parameters "x=1 y". Fields missing at the end of the line stay 0 or empty.
std::unique_ptr<AtomRecord> KVDCParser::ParseFolderItem(std::string_view line)
{
    auto record = std::make_unique<AtomRecord>();
    std::size_t at = 0;
    skip_separators(line, at);
    record->id = digits_field<std::int32_t>(line, at);
    std::string* const words[] = {&record->name, &record->server, &record->type_path,
                                  &record->image_url, &record->application};
    // The widths pair with `words` by index, so both lists must change together. A word that is
    // too long is cut, but the whole of it is consumed.
    const std::size_t widths[] = {AtomRecord::name_width, AtomRecord::server_width,
                                  AtomRecord::type_path_width, AtomRecord::image_url_width,
                                  AtomRecord::application_width};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        skip_separators(line, at);
        *words[i] = cut(word_field(line, at), widths[i]);
    }
    skip_separators(line, at);
    record->child_count = digits_field<std::int16_t>(line, at);
    skip_separators(line, at);
    // The parameters are the rest of the line, so unlike the words they may hold blanks.
    record->parameters = cut(line.substr(at), AtomRecord::parameters_width);
    return record;
}
