// Feeds arbitrary bytes to the tagged text reader: once through a receiver that only keeps and
// looks at the tokens, and twice through the element receiver into element trees (two setups
// that take different paths: defaults from a repository, and mode 0 with reader strictness into
// a tree that already has children), and from a file, which must read as the stream of the same
// text. Each element read is made again with every tag and text told on its own (no line of one
// attribute handed over whole) and must give the same result and tree. Each tree read is written
// back out; where the tree's type names are plain words, that
// text is read again and must write the same bytes: the writer's output has to survive the
// reader, whatever the first text was.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <kesto/kesto.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Keeps every token it is handed, looks at the open tags while it is told, and answers
// signal_pushing from the tag's name so that both answers occur.
class KeepingReceiver : public TaggedDataReceiver
{
public:
    explicit KeepingReceiver(TaggedDataReader& reader) : reader(reader) {}

    int signal_pushing(const LifeLine<TagToken>& tag) override
    {
        keep(tag);
        const char* name = tag.get_object()->get_name();
        return name[0] != '\0' && (static_cast<unsigned char>(name[0]) & 1);
    }
    int signal_popping(const LifeLine<TagToken>& tag) override { return keep(tag); }
    int signal_dropping(const LifeLine<TagToken>& open, const LifeLine<TagToken>& stop) override
    {
        keep(open);
        return keep(stop);
    }
    int signal_ignoring(const LifeLine<TagToken>& stop) override { return keep(stop); }
    int signal_data(const LifeLine<DataToken>& text) override
    {
        texts.push_back(text);
        text.get_object()->write(out);
        return 0;
    }

private:
    int keep(const LifeLine<TagToken>& tag)
    {
        tags.push_back(tag);
        tag.get_object()->write(out);
        for (int i = 0; i < reader.get_n_tokens(); ++i)
            out << reader.get_token(i)->get_name();
        return 0;
    }

    TaggedDataReader& reader;
    std::vector<LifeLine<TagToken>> tags;
    std::vector<LifeLine<DataToken>> texts;
    std::ostringstream out;
};

void read_with_keeping_receiver(const std::string& text)
{
    TaggedDataReader reader;
    KeepingReceiver receiver(reader);
    reader.set_receiver(&receiver);
    reader.set_strictness(text.size() & 1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (reader.feed(text.substr(start, end - start).c_str()) != 0)
            break;
        start = end + 1;
    }
}

std::string written(sElement& container)
{
    std::ostringstream out;
    for (int i = 0; i < container.get_n_members(); ++i)
        out << *container.get_member(i);
    return out.str();
}

// A name the writer can put into a start tag as it stands: the reader gives back the same name.
bool is_plain_name(const char* name)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const bool ok = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                        (*p >= '0' && *p <= '9') || *p == '_' || *p == '-' || *p == '.' ||
                        *p == ':' || *p >= 0x80;
        if (!ok)
            return false;
    }
    return true;
}

bool has_plain_names(const sElement& e)
{
    if (!is_plain_name(e.get_type()))
        return false;
    for (int i = 0; i < e.get_n_members(); ++i)
        if (!has_plain_names(*e.get_member(i)))
            return false;
    return true;
}

// The element receiver told every tag and text on its own.
class TagByTagReceiver : public TaggedElementReceiver
{
public:
    using TaggedElementReceiver::TaggedElementReceiver;
    bool signal_attribute_line(std::string_view, std::string_view) override { return false; }
};

template <class Receiver = TaggedElementReceiver>
int read_into(sElement& container, sElement* repository, int mode, int reader_strictness,
              int receiver_strictness, const std::string& text)
{
    sElementFactory factory;
    Receiver receiver(&factory, repository, &container, mode, nullptr);
    receiver.set_strictness(receiver_strictness);
    TaggedFileReader reader(&receiver);
    reader.set_strictness(reader_strictness);
    std::istringstream in(text);
    return reader.read(in);
}

void fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s\n--- first (%zu bytes) ---\n%s\n--- second (%zu bytes) ---\n%s\n",
                 what, first.size(), first.c_str(), second.size(), second.c_str());
    std::abort();
}

// Every own attribute with its view and type, and every element's type, of the tree and below.
void describe(const sElement& e, std::string& out)
{
    out += static_cast<const char*>(e.get_type());
    out += '{';
    for (int i = 0; i < e.get_n_attrs(); ++i) {
        const sAttribute* a = e.get_attr(i);
        const char* key = a->get_key();
        const char* type = a->get_type();
        const sValue& value = a->get_value();
        out += (key ? key : "(null)") + std::string(value.is_nill() ? "~" : "=") +
               value.get_string() + "|" + std::to_string(a->get_view()) + "|" + (type ? type : "") +
               ";";
    }
    for (int i = 0; i < e.get_n_members(); ++i)
        describe(*e.get_member(i), out);
    out += '}';
}

// The same text read tag by tag into the same setup (made afresh by `make`) gives the same
// result and the same tree.
template <class Make>
void check_tag_by_tag(const sElement& tree, int result, Make&& make, const std::string& text)
{
    std::string whole;
    describe(tree, whole);
    std::string tag_by_tag;
    const int other = make(tag_by_tag);
    if (other != result)
        fail(("read tag by tag with result " + std::to_string(other) + ", else with " +
              std::to_string(result))
                 .c_str(),
             text, "");
    if (whole != tag_by_tag)
        fail("read tag by tag into another tree", whole, tag_by_tag);
}

// What the writer wrote must read back whole and write the same bytes again.
void check_round_trip(sElement& tree)
{
    if (!has_plain_names(tree))
        return;
    const std::string first = written(tree);
    sElement copy(sType("fuzz_copy"));
    const int result = read_into(copy, nullptr, 1, 0, 0, first);
    if (result != TaggedDataReceiver::read_done)
        fail(("written text read with result " + std::to_string(result)).c_str(), first, "");
    const std::string second = written(copy);
    if (first != second)
        fail("written text read back writes other bytes", first, second);
}

// Defaults the elements of the commonest tag names fall back on.
void fill_repository(sElement& repository)
{
    auto* node = new sElement(sType("node"));
    (void)node->set_value(sKey("k"), sValue("default"));
    auto* leaf = new sElement(sType("leaf"));
    (void)leaf->set_value(sKey("x"), sValue(1L));
    (void)node->insert(leaf);
    (void)repository.insert(node);
    (void)repository.insert(new sElement(sType("element")));
}

template <class Receiver> int read_with_defaults(const std::string& text, std::string* tree)
{
    sElement repository(sType("CookieJar"));
    fill_repository(repository);
    sElement container(sType("fuzz_container"));
    const int result = read_into<Receiver>(container, &repository, 1, 0, 0, text);
    if (tree) {
        describe(container, *tree);
        return result;
    }
    check_tag_by_tag(
        container, result,
        [&text](std::string& other) { return read_with_defaults<TagByTagReceiver>(text, &other); },
        text);
    check_round_trip(container);
    return result;
}

template <class Receiver> int read_into_existing_tree(const std::string& text, std::string* tree)
{
    sElement container(sType("fuzz_container"));
    auto* node = new sElement(sType("node"));
    (void)node->insert(new sElement(sType("leaf")));
    (void)container.insert(node);
    const int result = read_into<Receiver>(container, nullptr, 0, 1, 1, text);
    if (tree) {
        describe(container, *tree);
        return result;
    }
    check_tag_by_tag(
        container, result,
        [&text](std::string& other) {
            return read_into_existing_tree<TagByTagReceiver>(text, &other);
        },
        text);
    check_round_trip(container);
    return result;
}

// A file holding the text reads as the text read from a stream: the same result, the same tree.
void read_from_file(const std::string& text)
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/tagged_reader_fuzzer_" +
               std::to_string(::getpid()) + ".txt";
    }();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return;
        const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !whole)
            return;
    }
    sElement from_stream(sType("fuzz_container"));
    const int stream_result = read_into(from_stream, nullptr, 1, 0, 0, text);
    sElement from_file(sType("fuzz_container"));
    sElementFactory factory;
    int file_result = 0;
    {
        TaggedElementReceiver receiver(&factory, nullptr, &from_file, 1, nullptr);
        TaggedFileReader reader(&receiver);
        file_result = reader.read(path.c_str());
    }
    std::remove(path.c_str());
    if (file_result != stream_result)
        fail(("read from a file with result " + std::to_string(file_result) +
              ", from a stream with " + std::to_string(stream_result))
                 .c_str(),
             text, "");
    const std::string first = written(from_stream);
    const std::string second = written(from_file);
    if (first != second)
        fail("a file read into another tree than the stream of its text", first, second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    read_with_keeping_receiver(text);
    (void)read_with_defaults<TaggedElementReceiver>(text, nullptr);
    (void)read_into_existing_tree<TaggedElementReceiver>(text, nullptr);
    read_from_file(text);
    return 0;
}
