// Cost of the text of one frame: a screen of 24 lines drawn by the presenter's
// text painter, against the same lines drawn by Qt's own text engine with the
// bundled font, at one and two pixels per point, in alternating rounds (ratio:
// the text painter's time over Qt's). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "Rounds.h"
#include "platform/ui/Font.h"
#include "shell/TextPainter.h"
#include "shell/ViewPainter.h"

namespace {

using jc::Font;

const std::vector<std::string>& lines() {
    static const std::vector<std::string> l = [] {
        std::vector<std::string> out;
        const char* words[] = {"I acknowledge that my device id and", "message information will be logged",
                               "for security purposes. I agree to use", "Jestocall services only for purposes"};
        for (int i = 0; i < 24; ++i)
            out.push_back(words[i % 4]);
        return out;
    }();
    return l;
}

// Seconds of one frame of text drawn by `draw` into `img`.
template <typename Draw>
double frame(QImage& img, double scale, Draw draw) {
    const Font font = Font::systemFontOfSize(14);
    return jcbench::cpuTimed([&] {
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(scale, scale);
        double y = 30;
        for (const auto& l : lines()) {
            draw(p, font, QPointF(10, y), l);
            y += 18;
        }
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    });
}

void textPainter(QPainter& p, const Font& font, QPointF at, const std::string& l) {
    jc::shell::text_painter::drawLine(p, font, at, l, Qt::black);
}

void qtText(QPainter& p, const Font& font, QPointF at, const std::string& l) {
    p.setFont(jc::shell::ViewPainter::font(font));
    p.setPen(Qt::black);
    p.drawText(at, QString::fromStdString(l));
}

// The presenter's text painter and Qt's text engine in turn, at one and
// two pixels per point (the argument).
void BM_TextFrame(benchmark::State& state) {
    const double scale = double(state.range(0));
    QImage img(int(320 * scale), int(480 * scale), QImage::Format_ARGB32_Premultiplied);
    constexpr int kFrames = 50;
    jcbench::Rounds rounds;
    rounds.add("qt_text", [&] {
        double s = 0;
        for (int i = 0; i < kFrames; ++i)
            s += frame(img, scale, qtText);
        return s;
    });
    rounds.add("text_painter", [&] {
        double s = 0;
        for (int i = 0; i < kFrames; ++i)
            s += frame(img, scale, textPainter);
        return s;
    });
    for (auto _ : state)
        rounds.round();
    const double perFrame = 1e6 / double(rounds.rounds() * kFrames);
    state.counters["qt_text_us"] = rounds.seconds(0) * perFrame;
    state.counters["text_painter_us"] = rounds.seconds(1) * perFrame;
    state.counters["ratio"] = rounds.seconds(1) / rounds.seconds(0);
}

}  // namespace

BENCHMARK(BM_TextFrame)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
