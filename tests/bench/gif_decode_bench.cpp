// Decoding a 1000 x 1000 8-bit GIF with our reader against Qt's own GIF reader on the same file.
// Two files: one like a dithered picture (gradients with noise: LZW strings of a few pixels) and
// one of pure noise (the worst case: hardly a string longer than two). Each of our benchmarks
// reports its time as a ratio to Qt's ("ours_vs_qt_ratio"); the aim is at most 1.5. Without a
// GIF reader in Qt only the absolute times come out. Run with a Release build: scripts/bench.sh.

#include <shell/image/GifCodec.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr int Side = 1000;

enum class Content { picture, noise };

struct GifFile
{
    std::string path;
    explicit GifFile(Content content)
    {
        std::mt19937 random(content == Content::picture ? 1 : 2);
        GifImage image;
        image.width = image.height = Side;
        image.pixels.resize(std::size_t(Side) * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const unsigned noise = random();
                image.pixels[std::size_t(y) * Side + x] = std::uint8_t(
                    content == Content::noise ? noise : (x / 8 + y / 16) * 6 + noise % 3);
            }
        for (int i = 0; i < 256; ++i)
            image.palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)};
        image.color_count = 256;
        std::vector<std::uint8_t> bytes;
        if (EncodeGif(image, bytes) != GifStatus::ok)
            std::abort();
        path = (std::filesystem::temp_directory_path() /
                ("gif_decode_bench_" + std::to_string(::getpid()) + "_" +
                 std::to_string(int(content)) + ".gif"))
                   .string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~GifFile() { std::filesystem::remove(path); }
};

GifFile& file(Content content)
{
    static GifFile picture(Content::picture);
    static GifFile noise(Content::noise);
    return content == Content::picture ? picture : noise;
}

bool qt_reads_gif()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool qt_read(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path), "gif");
    return !reader.read().isNull();
}

// Qt's time for the file, the best of several runs (the file then sits in the cache).
double qt_seconds(const std::string& path)
{
    double best = 1e9;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(qt_read(path));
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void BM_QtRead(benchmark::State& state, Content content)
{
    if (!qt_reads_gif()) {
        state.SkipWithError("Qt has no GIF reader here");
        return;
    }
    const std::string& path = file(content).path;
    for (auto _ : state)
        benchmark::DoNotOptimize(qt_read(path));
}

void BM_OurRead(benchmark::State& state, Content content)
{
    const std::string& path = file(content).path;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GifReadResult read = ReadGifFile(path);
        best = std::min(best, seconds_since(start));
        if (!read.ok()) {
            state.SkipWithError("the generated file did not read whole");
            break;
        }
        benchmark::DoNotOptimize(read.image.pixels.data());
    }
    state.counters["ours_ms"] = best * 1e3;
    if (qt_reads_gif()) {
        const double qt = qt_seconds(path);
        state.counters["qt_ms"] = qt * 1e3;
        state.counters["ours_vs_qt_ratio"] = best / qt;
    }
}

BENCHMARK_CAPTURE(BM_QtRead, picture, Content::picture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OurRead, picture, Content::picture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QtRead, noise, Content::noise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OurRead, noise, Content::noise)->Unit(benchmark::kMillisecond);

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
