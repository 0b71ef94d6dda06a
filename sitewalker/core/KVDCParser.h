#pragma once

#include <sitewalker/core/AtomRecord.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ToolbarCreationRecord;

// Reads toolbar definitions (".kvdc", and atom files of the same syntax) as they arrive in
// chunks: the header once, then every complete line (CR LF ended) as an atom record, until an end
// line "@\t@<name>" closes one toolbar's records. One file may hold several toolbars: after an
// end line the caller deals with the toolbar and calls ContinueParse for the next one.
//
// The result depends only on the text, never on where the chunks were cut: the header is read
// when it is whole (a file that starts it and never completes it gives no lines), and lines wait
// for their CR. The stream's end (FinishParse) reads a last line that has no line end.
class KVDCParser
{
public:
    using RecordList = std::vector<std::unique_ptr<AtomRecord>>;

    // The bits Parse returns.
    static constexpr std::uint16_t HeaderRead = 1; // a file started (chunk at offset 0)
    static constexpr std::uint16_t ItemMade = 2;   // an item record since the header
    static constexpr std::uint16_t EndLineMet = 4; // the last call stopped at an end line

    static constexpr std::size_t text_width = 255; // location and URL

    KVDCParser() = default;
    virtual ~KVDCParser() = default;
    KVDCParser(const KVDCParser&) = delete;
    KVDCParser& operator=(const KVDCParser&) = delete;

    // Forgets the header, the pending text and the flags: a new file starts.
    void Reset();
    // Takes the chunk delivered at `offset` (the file's bytes before it; 0 starts the file and its
    // header) and appends a record to `records` for every complete line. An end line stores its
    // toolbar name in `info` and stops; the lines behind it wait. Without `append` the chunk is
    // not added: only the pending text is read again. Returns the flags.
    std::uint16_t Parse(std::string_view chunk, long offset, RecordList& records,
                        ToolbarCreationRecord& info, bool append);
    // Reads the pending text again, for the toolbar behind an end line.
    std::uint16_t ContinueParse(RecordList& records, ToolbarCreationRecord& info);
    // The stream has ended: the pending text's last line counts as complete. After an end line
    // the rest still waits for ContinueParse, which then reads it to its end.
    std::uint16_t FinishParse(RecordList& records, ToolbarCreationRecord& info);
    // The record of one item line (without its "#FolderItem=" prefix and line end).
    static std::unique_ptr<AtomRecord> ParseFolderItem(std::string_view line);

    const std::string& location() const { return location_; }
    std::uint32_t version() const { return version_; }
    std::int32_t view() const { return view_; }
    const std::string& url() const { return url_; }
    std::int32_t full() const { return full_; }
    std::uint16_t flags() const { return flags_; }
    // The header of the file being read is whole and its values are set.
    bool HeaderComplete() const { return (flags_ & HeaderRead) != 0 && !awaiting_header_; }
    const std::string& pending() const { return pending_; }

private:
    // Reads the header when the pending text holds it whole; the offset where the body starts,
    // or npos while it is not complete.
    std::size_t read_header();
    std::unique_ptr<AtomRecord> top_folder_record(std::string_view name) const;
    std::uint16_t parse_lines(RecordList& records, ToolbarCreationRecord& info);

    std::string location_;
    std::uint32_t version_ = 0;
    std::int32_t view_ = 0;
    std::string url_;
    std::int32_t full_ = 0;
    std::string pending_; // received, not yet parsed
    std::uint16_t flags_ = 0;

    bool awaiting_header_ = false;
    // A lone line feed left after the last line was dropped from the pending text: it was that
    // line's, so the next line does not drop one of its own.
    bool lf_taken_ = false;
    // Where the search for the header's marks goes on, so that a header arriving in small
    // chunks is not searched from the start again for every chunk.
    std::size_t version_at_ = std::string::npos;
    std::size_t url_at_ = std::string::npos;
    std::size_t search_from_ = 0;
};
