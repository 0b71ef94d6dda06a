#pragma once

#include <kesto/TaggedDataReader.h>
#include <kesto/TaggedDataReceiver.h>

#include <iosfwd>

// Feeds a TaggedDataReader from a stream or a file, line by line, between the receiver's
// signal_parse_start and signal_parse_stop. Lines of any length are taken whole.
class TaggedFileReader : public TaggedDataReader
{
public:
    // Bound to the receiver (not owned); nothing read, last error 0.
    explicit TaggedFileReader(TaggedDataReceiver* receiver);
    // Bound and read at once.
    TaggedFileReader(TaggedDataReceiver* receiver, std::istream& in);
    TaggedFileReader(TaggedDataReceiver* receiver, const char* path);
    ~TaggedFileReader() override = default;

    // Reads the stream to its end or until the reader stops: the receiver's result
    // (TaggedDataReceiver::read_done ...), or read_incomplete where the receiver saw no fault but
    // the text ended inside a tag, the stream failed, a line held a NUL byte (a line is handed
    // on as a C text, so the bytes after it could not be read), or a tag nested beyond
    // max_depth ended the read. read_refused when the receiver refuses to start. Kept as the
    // last error.
    int read(std::istream& in);
    // Opens the file for reading (never creating it): read_not_opened when it cannot be opened,
    // else the result of read(istream&).
    int read(const char* path);

    int get_last_error() const { return last_error; }
    // True when the last read did not end with read_done; false before any read.
    bool failed() const { return last_error != TaggedDataReceiver::read_done; }

private:
    // The receiver's verdict on the read, kept as the last error; lost_bytes: the text could
    // not be read whole (the stream failed, a line held a NUL byte).
    int finish(bool stopped, bool lost_bytes);

    int last_error = 0;
};
