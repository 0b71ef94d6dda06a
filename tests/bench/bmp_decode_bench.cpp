// Reading a 1000 x 1000 BMP file into a displayable image with our reader (the DIB, then the
// image the bitmap classes draw: indexed for 8 bits, RGB for 24) against Qt's own BMP reader on
// the same file. Two files: 8 bits with a 256-colour table, and 24 bits. Each of our benchmarks
// reports its time as a ratio to Qt's image as its reader gives it ("ours_vs_qt_as_read_ratio",
// the same format as ours; aim at most 1) and to Qt's image taken on to an opaque RGB image
// ("ours_vs_qt_ratio"; for 24 bits the same thing, for 8 bits no aim of its own). Run with a
// Release build: scripts/bench.sh.

#include <shell/CBitmap.h>
#include <shell/image/CPalette.h>
#include <shell/image/DibBlock.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr int Side = 1000;

struct BmpFile
{
    std::string path;
    explicit BmpFile(int depth)
    {
        DibHandle block = AllocateDib(depth, Side, Side);
        if (!block)
            std::abort();
        // Gradients with noise, as a scanned or rendered picture has.
        std::mt19937 random{std::uint32_t(depth)};
        std::uint8_t* bits = block->Bits();
        const std::size_t row_bytes = DibRowBytes(Side, depth);
        for (int y = 0; y < Side; ++y)
            for (std::size_t i = 0; i < row_bytes; ++i)
                bits[std::size_t(y) * row_bytes + i] =
                    std::uint8_t(i / 8 + std::size_t(y) / 4 + random() % 5);
        if (depth == 8) {
            LogicalPalette palette;
            for (int i = 0; i < 256; ++i)
                palette.entries.push_back(
                    {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
            FillColorTable(block.get(), &palette, DibRgbColors);
        }
        path = (std::filesystem::temp_directory_path() /
                ("bmp_decode_bench_" + std::to_string(::getpid()) + "_" + std::to_string(depth) +
                 ".bmp"))
                   .string();
        if (!WriteBmpFile(path, *block))
            std::abort();
    }
    ~BmpFile() { std::filesystem::remove(path); }
};

const std::string& file(int depth)
{
    static BmpFile eight(8);
    static BmpFile twenty_four(24);
    return depth == 8 ? eight.path : twenty_four.path;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool qt_reads_bmp()
{
    return QImageReader::supportedImageFormats().contains("bmp");
}

// Qt's reader gives 8-bit files as an indexed image, which every drawing converts again; the
// anchor takes them on to the opaque RGB image that ours is, and that draws as it stands.
// `as_read` keeps Qt's image as it comes, for the second ratio.
bool qt_read(const std::string& path, bool as_read = false)
{
    QImageReader reader(QString::fromStdString(path), "bmp");
    QImage image = reader.read();
    if (!as_read && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return !image.isNull();
}

QImage our_read(const std::string& path)
{
    const DibHandle block = ReadBmpFile(path);
    return block ? DibToImage(*block) : QImage();
}

// Qt's time for the file, the best of several runs (the file then sits in the cache).
double qt_seconds(const std::string& path, bool as_read = false)
{
    double best = 1e9;
    for (int i = 0; i < 25; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(qt_read(path, as_read));
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void BM_QtRead(benchmark::State& state, int depth)
{
    if (!qt_reads_bmp()) {
        state.SkipWithError("Qt has no BMP reader here");
        return;
    }
    const std::string& path = file(depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(qt_read(path));
}

void BM_OurRead(benchmark::State& state, int depth)
{
    const std::string& path = file(depth);
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QImage image = our_read(path);
        best = std::min(best, seconds_since(start));
        if (image.isNull()) {
            state.SkipWithError("the generated file did not read");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["ours_ms"] = best * 1e3;
    if (qt_reads_bmp()) {
        const double qt = qt_seconds(path);
        state.counters["qt_ms"] = qt * 1e3;
        state.counters["ours_vs_qt_ratio"] = best / qt;
        const double qt_as_read = qt_seconds(path, true);
        state.counters["qt_as_read_ms"] = qt_as_read * 1e3;
        state.counters["ours_vs_qt_as_read_ratio"] = best / qt_as_read;
        state.counters["ours_vs_qt_as_read_ratio_goal"] = 1;
        if (depth > 8)
            state.counters["ours_vs_qt_ratio_goal"] = 1;
    }
}

BENCHMARK_CAPTURE(BM_QtRead, bits8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OurRead, bits8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QtRead, bits24, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OurRead, bits24, 24)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its image plug-ins through the application's library paths.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
