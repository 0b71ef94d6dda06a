// Painting a generated 500-symbol diagram (activities, states, control nodes, relations and
// labels) through its painter tree into a 2000 x 2000 image, against drawing the same primitives
// with a bare QPainter in the same run. Reports "paint_vs_bare_ratio"; the aim is at most 1.2.
// Run with a Release build: scripts/bench.sh.

#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sPainter.h>
#include <diagrams/sPainterBuilder.h>

#include <kesto/sElement.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Grid slots are dealt out in rounds of this many: round k uses slots Kinds * k to Kinds * k + 4,
// one for each kind of symbol. The model and the bare drawing both count this way, so a new kind
// has to be added to both.
constexpr int Kinds = 5;
constexpr int PerKind = 100; // 500 symbols in all
constexpr int Side = 2000;

void set(sElement* e, const char* key, const std::string& value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value.c_str())));
}

struct Cell
{
    int x, y;
};

// Columns are 98 pixels apart and rows 78. Slot 23 is column 3 of row 1, so it starts at 314, 98;
// the last slot, 499, starts at 1882, 1892, still inside the image.
Cell cell(int i)
{
    // A grid of 100 x 100 unit cells, 20 to a row, so every symbol stands apart.
    return {20 + (i % 20) * 98, 20 + (i / 20) * 78};
}

sElement* add(sElement* parent, const char* type, const char* painter, int i, int w, int h)
{
    auto* e = new sElement(sType(type));
    const Cell c = cell(i);
    set(e, "painter", painter);
    set(e, "is_visible", "1");
    set(e, "is_authorized", "1");
    set(e, "position.x", std::to_string(c.x));
    set(e, "position.y", std::to_string(c.y));
    set(e, "size.width", std::to_string(w));
    set(e, "size.height", std::to_string(h));
    set(e, "lindral_color", "rgb(255,255,160)");
    set(e, "border.color", "rgb(0,0,0)");
    set(e, "border.width", "1");
    set(e, "font.size", "8");
    // A refused insert ends the run, as a diagram short of symbols would make the ratio
    // meaningless.
    if (parent->insert(e) != 0)
        std::abort();
    return e;
}

struct Diagram
{
    // Members are destroyed in reverse order, so the painters go before the model they were built
    // from.
    sElement model{sType("lx_model")};
    sElement painters;

    Diagram()
    {
        sElement* diagram = new sElement(sType("business_process_diagram"));
        if (model.insert(diagram) != 0)
            std::abort();
        for (int k = 0; k < PerKind; ++k) {
            add(diagram, "activity", "activity_painter", Kinds * k, 80, 40);
            add(diagram, "state", "state_painter", Kinds * k + 1, 40, 40);
            add(diagram, "control", "control_painter", Kinds * k + 2, 60, 30);
            sElement* relation =
                add(diagram, "transition", "relation_painter", Kinds * k + 3, 0, 0);
            // Three points make an elbow: for k = 0 the value is "314,20;374,20;374,60", the same
            // two segments the bare drawing makes.
            const Cell c = cell(Kinds * k + 3);
            set(relation, "midpoints",
                std::to_string(c.x) + "," + std::to_string(c.y) + ";" + std::to_string(c.x + 60) +
                    "," + std::to_string(c.y) + ";" + std::to_string(c.x + 60) + "," +
                    std::to_string(c.y + 40));
            // The text is set on the diagram, under the key that the label's link.name gives, not
            // on the label itself.
            sElement* label = add(diagram, "caption_label", "text_painter", Kinds * k + 4, 0, 0);
            set(label, "link.name", "description");
            set(diagram, "description", "Check the order");
        }
        ProcessPainterFactory factory;
        sPainterBuilder builder(&painters, &factory);
        // The builder walks the model only once every symbol has all its values, and outside the
        // timed loop.
        model.recurse(builder);
    }
};

// Draws a parent before its children, so children land on top. Elements that are not painters are
// still descended into, and the root passed in is not drawn itself.
void paint_tree(sElement* painters, sCanvas& canvas)
{
    for (int i = 0; i < painters->get_n_members(); ++i) {
        sElement* e = painters->get_member(i);
        if (auto* painter = dynamic_cast<sPainter*>(e))
            painter->draw(canvas);
        paint_tree(e, canvas);
    }
}

// The same primitives with a bare painter: what the painters cost on top of Qt.
void paint_bare(QPainter& dc, const QFont& font)
{
    dc.setFont(font);
    const QPen black(Qt::black, 1);
    const QBrush fill(QColor(255, 255, 160));
    dc.setPen(black);
    dc.setBrush(fill);
    for (int k = 0; k < PerKind; ++k) {
        Cell c = cell(Kinds * k);
        // A one-pixel outline adds a pixel to each dimension, so 79 by 39 covers the activity's 80
        // by 40.
        dc.drawRect(c.x, c.y, 79, 39);
        c = cell(Kinds * k + 1);
        dc.drawEllipse(c.x + 2, c.y + 2, 35, 35);
        c = cell(Kinds * k + 2);
        // The control node's corner ellipse: (60 + 6) / 3 + 2 by (30 + 6) / 3 + 2, radii 12 and 7.
        dc.drawRoundedRect(QRect(c.x + 2, c.y + 2, 55, 25), 12, 7);
        c = cell(Kinds * k + 3);
        dc.drawLine(c.x, c.y, c.x + 60, c.y);
        dc.drawLine(c.x + 60, c.y, c.x + 60, c.y + 40);
        // The arrowhead: two strokes from the relation's end, each 8 pixels back and 4 to one
        // side.
        dc.drawLine(c.x + 60, c.y + 40, c.x + 56, c.y + 32);
        dc.drawLine(c.x + 60, c.y + 40, c.x + 64, c.y + 32);
        c = cell(Kinds * k + 4);
        // The empty rectangle only anchors the text; without TextDontClip nothing would show.
        dc.drawText(QRect(c.x, c.y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                    QStringLiteral("Check the order"));
    }
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PaintDiagram(benchmark::State& state)
{
    // Static because the library may call this function several times while settling the iteration
    // count; the diagram is built once.
    static Diagram diagram;
    QImage image(Side, Side, QImage::Format_RGB32);
    QFont font("Arial");
    font.setPixelSize(12);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        // The background is filled before each clock start, so neither side is charged for it.
        image.fill(QColor(255, 255, 217));
        auto start = std::chrono::steady_clock::now();
        {
            // The inner block destroys the painter before the clock is read, so finishing the
            // painting is timed too, and the image is free for the next painter.
            QPainter dc(&image);
            sCanvas canvas(&dc);
            paint_tree(&diagram.painters, canvas);
        }
        ours += seconds_since(start);
        image.fill(QColor(255, 255, 217));
        start = std::chrono::steady_clock::now();
        {
            QPainter dc(&image);
            dc.setRenderHint(QPainter::Antialiasing, false);
            paint_bare(dc, font);
        }
        bare += seconds_since(start);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["paint_vs_bare_ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["goal"] = 1.2;
}
BENCHMARK(BM_PaintDiagram)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Takes Qt's own options out of the arguments before the benchmark library parses the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
