// Loading a generated ERP menu file of 50,000 entries (folders nested a few deep, sessions with a
// few attributes) into menu objects, against a bare expat parse of the same file with handlers
// that do nothing. The load benchmark reports its time as a ratio to the bare parse
// ("load_vs_parse_ratio"); the aim is at most 1.5. Run with a Release build: scripts/bench.sh.

#include <model/document/ExpatFileReader.h>
#include <model/document/TaggedERPReceiver.h>
#include <model/document/erpObject.h>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int entries = 50000;

const std::string& menu_file()
{
    static const std::string path = [] {
        const std::string p = "/tmp/erp_menu_bench_" + std::to_string(::getpid()) + ".txt";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\"?>\n<MENU CODE=\"ROOT\" DESCRIPTION=\"Start-up menu\">\n";
        int n = 0;
        for (int a = 0; n < entries; ++a) {
            out << " <MENU CODE=\"F" << a << "\" DESCRIPTION=\"Folder " << a << "\">\n";
            ++n;
            for (int b = 0; b < 10 && n < entries; ++b) {
                out << "  <MENU CODE=\"" << (b % 4 == 0 ? std::string("ghost")
                                                         : "F" + std::to_string(a) + "_" +
                                                               std::to_string(b))
                    << "\" DESCRIPTION=\"Sub-folder " << b << "\">\n";
                ++n;
                for (int c = 0; c < 8 && n < entries; ++c, ++n)
                    out << "   <SESSION CODE=\"tdsls" << a << "m" << b << c
                        << "000\" DESCRIPTION=\"Maintain sales orders " << c
                        << "\" TYPE=\"1\" PACKAGE=\"td\"/>\n";
                out << "  </MENU>\n";
            }
            out << " </MENU>\n";
        }
        out << "</MENU>\n";
        return p;
    }();
    return path;
}

void XMLCALL ignore_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignore_end(void*, const XML_Char*) {}

double bare_parse_seconds()
{
    const auto start = std::chrono::steady_clock::now();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, ignore_start, ignore_end);
    std::FILE* file = std::fopen(menu_file().c_str(), "rb");
    for (;;) {
        void* buffer = XML_GetBuffer(parser, ExpatFileReader::block_size);
        const std::size_t n = std::fread(buffer, 1, ExpatFileReader::block_size, file);
        if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR || n == 0)
            break;
    }
    std::fclose(file);
    XML_ParserFree(parser);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareExpatParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_parse_seconds());
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

void BM_LoadMenuObjects(benchmark::State& state)
{
    double load = 0;
    double bare = 0;
    long objects = 0;
    std::unique_ptr<erpObject> root;
    for (auto _ : state) {
        // The last tree dies and the bare parse runs outside the timing.
        state.PauseTiming();
        root.reset();
        bare += bare_parse_seconds();
        root = std::make_unique<erpObject>();
        static_cast<void>(root->set_value(sKey("id"), sValue("ROOT")));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TaggedERPReceiver receiver;
        receiver.set_root(root.get());
        ExpatFileReader reader(&receiver);
        static_cast<void>(reader.read(menu_file().c_str()));
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        objects = root->get_n_members();
    }
    root.reset();
    state.counters["load_vs_parse_ratio"] = bare > 0 ? load / bare : 0;
    state.counters["top_level_folders"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadMenuObjects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(menu_file());
    return 0;
}
