#include <kesto/TaggedFileReader.h>

#include <kesto/TaggedDataReceiver.h>

#include <cstring>
#include <fstream>
#include <istream>
#include <string>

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
        if (std::memchr(line.data(), '\0', line.size()))
            cut = true;
        stopped = feed(line.c_str()) != 0;
    }
    // End of input sets eof and fail; bad means the stream itself failed mid-way. A read the
    // receiver stopped is judged by the receiver alone; one a tag nested too deep ended did not
    // get through, whatever the receiver made of it.
    bool incomplete = is_too_deep() || (!stopped && (in.bad() || cut || has_pending_tag()));
    int result = receiver->signal_parse_stop();
    if (result == TaggedDataReceiver::read_done && incomplete)
        result = TaggedDataReceiver::read_incomplete;
    last_error = result;
    return last_error;
}

int TaggedFileReader::read(const char* path)
{
    std::ifstream in;
    if (path)
        in.open(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        last_error = TaggedDataReceiver::read_not_opened;
        return last_error;
    }
    return read(in);
}
