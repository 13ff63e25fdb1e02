// A full circular scale (11 major ticks, 4 minor ticks per interval, number labels) on
// a 200 x 200 bitmap, drawn by the toolkit through the device-context layer, against
// the same lines and texts drawn with QPainter directly. Prints both times and the ratio.

#include "bench/support/ratioreporter.h"
#include "drawtool/scale.h"
#include "platform/gdi/painterdc.h"
#include "platform/gdi/recordingdc.h"

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <map>

namespace {

const gdi::Rect kBounds{0, 0, 200, 200};
const gdi::Rect kFace{10, 10, 190, 190};

CScale makeScale()
{
    CScale s;
    s.m_equidistant = false;
    s.m_scale1.m_major = 11;
    s.m_scale1.m_minor = 4;
    s.m_scale1.m_type = 0;
    s.m_scale1.m_length = 12;
    s.m_scale1.m_style = 2;
    s.m_scale1.m_majorColor = gdi::rgb(0, 0, 0);
    s.m_scale1.m_minorColor = gdi::rgb(0, 0, 140);
    s.m_scale1.m_textColor = gdi::rgb(160, 0, 0);
    return s;
}

gdi::Font labelFont()
{
    gdi::Font f;
    f.height = 11;
    return f;
}

void BM_ScaleThroughDeviceContext(benchmark::State& state)
{
    QImage img(200, 200, QImage::Format_RGB32);
    gdi::PainterDC dc(&img);
    dc.selectFont(labelFont());
    CScale scale = makeScale();
    for (auto _ : state) {
        dc.fillRect(kBounds, gdi::Brush::solid(gdi::rgb(255, 255, 255)));
        scale.DrawScale(dc, kBounds, kFace, CScale::Circular, 270);
    }
    benchmark::DoNotOptimize(img.bits());
}

// The lines and labels the toolkit draws, taken once from a recording, then painted
// the plain way: one QPainter, pens and a font, no geometry work.
struct Recorded {
    std::vector<gdi::DrawCall> calls;
    Recorded()
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        gdi::PainterDC measuring(&probe);
        measuring.selectFont(labelFont());
        const int h = measuring.textMetrics().height;
        // The recording context measures with the real font's average width per character.
        gdi::RecordingDC rec(measuring.textMetrics().aveCharWidth, h);
        makeScale().DrawScale(rec, kBounds, kFace, CScale::Circular, 270);
        calls = rec.calls();
    }
};

void BM_SameDrawingWithQPainter(benchmark::State& state)
{
    static const Recorded recorded;
    QImage img(200, 200, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(QRect(0, 0, 200, 200), Qt::white);
        p.setFont(font);
        for (const gdi::DrawCall& c : recorded.calls) {
            if (c.op == gdi::DrawCall::Op::Line) {
                QPen pen(gdi::toQColor(c.pen.color), 0);
                p.setPen(pen);
                p.drawLine(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y);
            } else if (c.op == gdi::DrawCall::Op::TextOut) {
                p.setPen(gdi::toQColor(c.textColor));
                const int w = fm.horizontalAdvance(c.text);
                p.drawText(QPoint(c.points[0].x - w / 2, c.points[0].y + fm.ascent()), c.text);
            }
        }
    }
    benchmark::DoNotOptimize(img.bits());
}

BENCHMARK(BM_ScaleThroughDeviceContext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameDrawingWithQPainter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    benchmark::Initialize(&argc, argv);
    {
        // Glyph and font caches are filled once before either side is measured.
        QImage warm(200, 200, QImage::Format_RGB32);
        gdi::PainterDC dc(&warm);
        dc.selectFont(labelFont());
        makeScale().DrawScale(dc, kBounds, kFace, CScale::Circular, 270);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto dc = reporter.wall.find("BM_ScaleThroughDeviceContext");
    const auto direct = reporter.wall.find("BM_SameDrawingWithQPainter");
    if (dc != reporter.wall.end() && direct != reporter.wall.end()) {
        std::printf("circular scale: device context %.1f us, QPainter directly %.1f us, "
                    "ratio %.2f (target <= 1.5)\n",
                    dc->second * 1e6, direct->second * 1e6, dc->second / direct->second);
    }
    benchmark::Shutdown();
    return 0;
}
