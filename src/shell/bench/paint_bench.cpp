// Cost of the text of one frame: a screen of 24 lines drawn by the presenter's
// text painter, against the same lines drawn by Qt's own text engine with the
// bundled font, at one and two pixels per point. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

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

template <typename Draw>
void frame(benchmark::State& state, Draw draw) {
    double scale = double(state.range(0));
    QImage img(int(320 * scale), int(480 * scale), QImage::Format_ARGB32_Premultiplied);
    const Font font = Font::systemFontOfSize(14);
    for (auto _ : state) {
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
    }
}

void BM_TextFrame_TextPainter(benchmark::State& state) {
    frame(state, [](QPainter& p, const Font& font, QPointF at, const std::string& l) {
        jc::shell::text_painter::drawLine(p, font, at, l, Qt::black);
    });
}

void BM_TextFrame_QtText(benchmark::State& state) {
    frame(state, [](QPainter& p, const Font& font, QPointF at, const std::string& l) {
        p.setFont(jc::shell::ViewPainter::font(font));
        p.setPen(Qt::black);
        p.drawText(at, QString::fromStdString(l));
    });
}

}  // namespace

BENCHMARK(BM_TextFrame_TextPainter)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFrame_QtText)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
