/*
 * Parses an XML file with expat, block by block, and reports its elements to a receiver. read
 * passes the context to the parser as user data, where the two handlers find the receiver, the
 * reused tokens and the nesting depth. An ExpatElementReceiver gets the elements directly, any
 * other receiver gets them as tokens. Only element handlers are registered, so text between tags
 * is not reported.
 */
#include <document/ExpatFileReader.h>

#include <model/bus/Vocabulary.h>

#include <kesto/TaggedDataReceiver.h>

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void XMLCALL start_element(void* user_data, const XML_Char* name, const XML_Char** attributes)
{
    auto* context = static_cast<ExpatFileReader::ParseContext*>(user_data);
    // Expat may still deliver some callbacks after XML_StopParser, so both handlers ignore what
    // follows the stop.
    if (context->too_deep)
        return;
    // The depth counts the elements now open. With a limit of 2, the root (depth 0) and its child
    // (1) pass, and a grandchild (2) stops the parse.
    if (context->depth >= context->max_depth) {
        context->too_deep = true;
        static_cast<void>(XML_StopParser(context->parser, XML_FALSE));
        return;
    }
    if (context->elements) {
        context->elements->element_started(name, attributes);
        ++context->depth;
        return;
    }
    TagToken* tag = context->tag.get_object();
    tag->set_name(name);
    static_cast<void>(context->receiver->signal_pushing(context->tag));
    // expat hands the attributes as name, value pairs in document order, ended by a null.
    for (const XML_Char** a = attributes; a && a[0]; a += 2) {
        tag->set_name("atr");
        tag->add_attribute(keys::name, sValue(a[0]));
        static_cast<void>(context->receiver->signal_pushing(context->tag));
        context->data.get_object()->set_data(a[1]);
        static_cast<void>(context->receiver->signal_data(context->data));
    }
    ++context->depth;
}

void XMLCALL end_element(void* user_data, const XML_Char* name)
{
    auto* context = static_cast<ExpatFileReader::ParseContext*>(user_data);
    if (context->too_deep)
        return;
    if (context->elements) {
        context->elements->element_ended(name);
    } else {
        context->tag.get_object()->set_name(name);
        static_cast<void>(context->receiver->signal_popping(context->tag));
    }
    --context->depth;
}

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct FileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

ExpatFileReader::ExpatFileReader(TaggedDataReceiver* r)
    : tag_token(new TagToken()), data_token(new DataToken())
{
    set_receiver(r);
    context.receiver = r;
    // Cast once here, so that the handlers choose their way by a plain pointer test.
    context.elements = dynamic_cast<ExpatElementReceiver*>(r);
    context.tag = tag_token;
    context.data = data_token;
}

void ExpatFileReader::set_max_depth(int depth)
{
    // A limit of 0 or less becomes 1, so the root element is let through.
    context.max_depth = std::clamp(depth, 1, TaggedDataReader::max_depth);
}

int ExpatFileReader::read(const char* path)
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return 0;
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), start_element, end_element);

    std::unique_ptr<std::FILE, FileClose> file(path ? std::fopen(path, "rb") : nullptr);
    if (!file)
        return 0;
    // Without a receiver nothing is parsed, but a file that could be opened still counts as read.
    if (!context.receiver)
        return 1;
    context.depth = 0;
    // start_element needs the parser to stop it; the pointer is cleared after the loop, before the
    // parser is freed.
    context.parser = parser.get();
    context.too_deep = false;
    too_deep = false;
    malformed = true; // until the parser has seen the end of the file
    static_cast<void>(context.receiver->signal_parse_start());
    for (;;) {
        // Reading straight into expat's own buffer saves a copy. A null buffer means no memory,
        // and the file stays marked malformed.
        void* buffer = XML_GetBuffer(parser.get(), block_size);
        if (!buffer)
            break;
        const std::size_t n = std::fread(buffer, 1, block_size, file.get());
        // fread gives 0 both at the end and on an error; an error leaves the loop with malformed
        // still set.
        if (n == 0 && std::ferror(file.get()))
            break;
        // Only an empty read ends the input, so even a file smaller than one block takes two
        // passes; the final empty one lets expat report an unfinished document.
        const bool last = n == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
            // Stopped for an element nested too deep: what came before it is whole.
            malformed = !context.too_deep;
            break;
        }
        if (last) {
            malformed = false;
            break;
        }
    }
    too_deep = context.too_deep;
    context.parser = nullptr;
    // Sent after a failed parse too, to match the start signal. The result 1 says only that the
    // file was opened; malformed and too_deep tell how the parse went.
    static_cast<void>(context.receiver->signal_parse_stop());
    return 1;
}
