// Feeds arbitrary bytes to the toolbar definition parser: the first byte chooses a chunk size
// (1 to 256), the rest is the file. The file is read whole and again in chunks of that size, each
// run going on behind every end line and ending the stream; both must give the same header,
// records and toolbar names.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

void take(KVDCParser::RecordList& records, std::vector<std::string>& out)
{
    for (const auto& r : records) {
        check(r->name.size() <= AtomRecord::name_width &&
                  r->server.size() <= AtomRecord::server_width &&
                  r->type_path.size() <= AtomRecord::type_path_width &&
                  r->image_url.size() <= AtomRecord::image_url_width &&
                  r->application.size() <= AtomRecord::application_width &&
                  r->parameters.size() <= AtomRecord::parameters_width,
              "texts keep their widths");
        out.push_back(std::to_string(r->id) + '\1' + r->name + '\1' + r->server + '\1' +
                      r->type_path + '\1' + r->image_url + '\1' + r->application + '\1' +
                      std::to_string(r->child_count) + '\1' + r->parameters);
    }
    records.clear();
}

std::vector<std::string> run(std::string_view file, std::size_t chunk)
{
    KVDCParser parser;
    parser.Reset();
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;
    std::vector<std::string> out;
    auto after = [&](std::uint16_t flags) {
        while (flags & KVDCParser::EndLineMet) {
            take(records, out);
            out.push_back("end\1" + info.name);
            flags = parser.ContinueParse(records, info);
        }
        take(records, out);
    };
    for (std::size_t at = 0; at < file.size(); at += chunk)
        after(parser.Parse(file.substr(at, chunk), static_cast<long>(at), records, info, true));
    after(parser.FinishParse(records, info));
    check(parser.pending().empty(), "an ended stream leaves nothing pending");
    out.push_back(std::to_string(parser.version()) + '\1' + parser.location() + '\1' +
                  std::to_string(parser.view()) + '\1' + std::to_string(parser.full()) + '\1' +
                  parser.url());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    check(run(file, file.size() + 1) == run(file, chunk), "chunking changes nothing");
    return 0;
}
