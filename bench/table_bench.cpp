// A frame of a scrolling table of 10, 1,000 and 100,000 rows: the scroll step
// (the table finds and tiles the rows in view) and the paint of the window by
// the presenter's painter, offscreen at one pixel per point. The tables are
// scrolled frame by frame alike, back and forth over the same 140 points in
// their middles, in alternating rounds. Target: a frame of 100,000 rows costs
// at most 1.2 times a frame of 10 (frame_ratio_100000).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Rounds.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/ViewPainter.h"

namespace {

using namespace jc;

constexpr double kRowHeight = 60;
constexpr double kSweep = 140;  // points scrolled before turning back
constexpr double kStep = 7;     // points a frame
constexpr int kFramesPerRound = 200;

struct Rows : TableViewDataSource {
    int count = 0;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return count; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Row");
        // Texts of one length in every table, so that each frame draws as much.
        char title[32], detail[32];
        std::snprintf(title, sizeof title, "Prank call %06d", ip.row);
        std::snprintf(detail, sizeof detail, "(555) 123-%04d", ip.row % 10000);
        cell->textLabel()->setText(title);
        cell->detailTextLabel()->setText(detail);
        return cell;
    }
};

// One table in its own window, scrolled back and forth in its middle.
struct ScrollingTable {
    std::shared_ptr<Window> window = Window::create();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table = TableView::initWithFrameStyle({0, 20, 320, 460}, TableViewStyle::Plain);
    double base = 0;
    int frame = 0;

    explicit ScrollingTable(int count) {
        rows->count = count;
        table->setRowHeight(kRowHeight);
        table->setDataSource(rows);
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->layoutIfNeeded();
        const double range = table->contentSize().height - table->frame().height;
        base = std::floor(std::max(0.0, range - kSweep) / 2);
        table->setContentOffset({0, base});
    }

    // Scrolls one step; the table tiles the rows now in view.
    void scrollStep() {
        const int steps = int(kSweep / kStep);
        const int k = frame++ % (2 * steps);
        const double dy = (k < steps ? k : 2 * steps - k) * kStep;
        table->setContentOffset({0, base + dy});
        window->layoutTree();
    }
};

void paint(QImage& img, const Window& window) {
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    shell::ViewPainter painter(0);
    painter.paint(p, window);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
}

void BM_TableFrames(benchmark::State& state) {
    RunLoop::main().reset(std::make_shared<ManualClock>());
    Application::shared().resetForTests();
    const int counts[] = {10, 1000, 100000};
    std::vector<std::unique_ptr<ScrollingTable>> tables;
    for (int n : counts)
        tables.push_back(std::make_unique<ScrollingTable>(n));
    QImage img(320, 480, QImage::Format_ARGB32_Premultiplied);
    jcbench::Rounds scroll, frames;
    for (size_t i = 0; i < tables.size(); ++i) {
        ScrollingTable& t = *tables[i];
        const std::string name = std::to_string(counts[i]);
        // The scroll steps alone, then whole frames (step and paint).
        scroll.add("scroll_" + name, [&t] {
            return jcbench::cpuTimed([&] {
                for (int f = 0; f < kFramesPerRound; ++f)
                    t.scrollStep();
            });
        });
        frames.add("frame_" + name, [&t, &img] {
            return jcbench::cpuTimed([&] {
                for (int f = 0; f < kFramesPerRound; ++f) {
                    t.scrollStep();
                    paint(img, *t.window);
                }
            });
        });
    }
    for (auto _ : state) {
        scroll.round();
        frames.round();
    }
    // Per-frame costs in microseconds, and the ratios to the 10-row table.
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string name = std::to_string(counts[i]);
        const double perFrame = 1e6 / double(scroll.rounds() * kFramesPerRound);
        state.counters["scroll_us_" + name] = scroll.seconds(i) * perFrame;
        state.counters["frame_us_" + name] = frames.seconds(i) * perFrame;
        if (i > 0) {
            state.counters["scroll_ratio_" + name] = scroll.seconds(i) / scroll.seconds(0);
            state.counters["frame_ratio_" + name] = frames.seconds(i) / frames.seconds(0);
        }
    }
}
BENCHMARK(BM_TableFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
