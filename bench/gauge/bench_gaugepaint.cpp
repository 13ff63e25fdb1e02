// Full paints of a 200 x 200 analog gauge (pointed needle, both scales, three zones,
// caption, value) and of a vertical bar gauge through the control, value puts with a
// repaint, and as the baseline the same number of filled shapes, lines and texts painted
// with QPainter directly. Prints the times and the ratios to the baseline.

#include "bench/support/ratioreporter.h"
#include "gauge/gaugectrl.h"
#include "gauge/gaugeids.h"
#include "platform/gdi/painterdc.h"
#include "platform/gdi/recordingdc.h"

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kSide = 200;

// Sets a property by name: the id is looked up first, then one argument is put.
void put(CGaugeCtrl& g, const char* name, const com::Variant& v)
{
    com::DispId id = 0;
    g.GetIDsOfNames(name, id);
    g.Invoke(id, com::InvokeKind::PropertyPut, {&v, 1}, nullptr, nullptr);
}

void putValue(CGaugeCtrl& g, double v)
{
    // The value property takes two arguments, a 0 and then the value itself.
    const com::Variant args[] = {com::Variant(std::int16_t(0)), com::Variant(v)};
    g.Invoke(gauge::DispDataValue, com::InvokeKind::PropertyPut, args, nullptr, nullptr);
}

com::ComPtr<CGaugeCtrl> analogGauge()
{
    auto g = CGaugeCtrl::Create();
    g->SetExtent(kSide, kSide);
    put(*g.get(), "NeedleType", com::Variant(std::int16_t(2)));
    put(*g.get(), "Scale2Visible", com::Variant(true));
    put(*g.get(), "Scale2NumbersVisible", com::Variant(true));
    put(*g.get(), "WarningArea", com::Variant(true));
    put(*g.get(), "Caption", com::Variant("Input Voltage"));
    putValue(*g.get(), 57.5);
    return g;
}

com::ComPtr<CGaugeCtrl> barGauge()
{
    auto g = CGaugeCtrl::Create();
    g->SetExtent(100, kSide);
    put(*g.get(), "GaugeType", com::Variant(std::int16_t(3)));
    put(*g.get(), "WarningArea", com::Variant(true));
    put(*g.get(), "Caption", com::Variant("Output Load"));
    putValue(*g.get(), 82);
    return g;
}

// The image and the context are made once, so each iteration times only Draw.
void paintLoop(benchmark::State& state, CGaugeCtrl& g, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    gdi::PainterDC dc(&img);
    for (auto _ : state)
        g.Draw(dc, {0, 0, w, h});
    benchmark::DoNotOptimize(img.bits());
}

void BM_AnalogPaint(benchmark::State& state)
{
    auto g = analogGauge();
    paintLoop(state, *g.get(), kSide, kSide);
}

void BM_BarPaint(benchmark::State& state)
{
    auto g = barGauge();
    paintLoop(state, *g.get(), 100, kSide);
}

void BM_ValuePutWithRepaint(benchmark::State& state)
{
    auto g = analogGauge();
    QImage img(kSide, kSide, QImage::Format_RGB32);
    gdi::PainterDC dc(&img);
    double v = 0;
    for (auto _ : state) {
        // The value rises in steps of 0.7 until it reaches 100 or more, then returns to 0, so each
        // put moves the needle before the repaint.
        v = v >= 100 ? 0 : v + 0.7;
        putValue(*g.get(), v);
        g->Draw(dc, {0, 0, kSide, kSide});
    }
    // One item per put and repaint, so the report also shows puts per second.
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(img.bits());
}

// The analog paint's shapes, lines and texts, taken once from a recording and painted
// the plain way: one QPainter, no geometry work.
struct Recorded {
    std::vector<gdi::DrawCall> calls;
    int shapes = 0, lines = 0, texts = 0;
    Recorded()
    {
        // Recorded from the same analog gauge, so the baseline issues the same calls.
        auto g = analogGauge();
        gdi::RecordingDC rec(7, 14);
        g->Draw(rec, {0, 0, kSide, kSide});
        calls = rec.calls();
        for (const gdi::DrawCall& c : calls) {
            using Op = gdi::DrawCall::Op;
            // Each comparison adds 1 or 0, so the counts are the calls of each kind; other ops are
            // not counted.
            shapes += c.op == Op::Polygon || c.op == Op::Ellipse || c.op == Op::Pie ||
                      c.op == Op::Rectangle || c.op == Op::FillRect;
            lines += c.op == Op::Line || c.op == Op::Arc || c.op == Op::Polyline;
            texts += c.op == Op::TextOut || c.op == Op::DrawText;
        }
    }
};

const Recorded& recorded()
{
    // Built once and shared by the baseline run and main's printout.
    static const Recorded r;
    return r;
}

void BM_QPainterBaseline(benchmark::State& state)
{
    const Recorded& rec = recorded();
    QImage img(kSide, kSide, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    for (auto _ : state) {
        QPainter p(&img);
        p.setFont(font);
        for (const gdi::DrawCall& c : rec.calls) {
            using Op = gdi::DrawCall::Op;
            // Pen, brush and rect are set for every call, lines and texts included, whether the
            // call uses them or not.
            const QRect r(c.rect.left, c.rect.top, c.rect.width(), c.rect.height());
            p.setPen(gdi::toQColor(c.pen.color));
            p.setBrush(gdi::toQColor(c.brush.color));
            switch (c.op) {
            case Op::Polygon: {
                QPolygon poly;
                for (const gdi::Point& q : c.points)
                    poly << QPoint(q.x, q.y);
                p.drawPolygon(poly);
                break;
            }
            case Op::Ellipse:
                p.drawEllipse(r);
                break;
            case Op::Pie:
                // Angles are in sixteenths of a degree, so 90 * 16 is a fixed quarter, the same
                // for every pie and arc.
                p.drawPie(r, 0, 90 * 16);
                break;
            case Op::Rectangle:
            case Op::FillRect:
                p.drawRect(r);
                break;
            case Op::Line:
                p.drawLine(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y);
                break;
            case Op::Arc:
                p.drawArc(r, 0, 90 * 16);
                break;
            case Op::TextOut:
                // A call without points draws at 0. The point given to drawText is the baseline,
                // so it is moved down 10 pixels.
                p.drawText(QPoint(c.points.empty() ? 0 : c.points[0].x,
                                  c.points.empty() ? 0 : c.points[0].y + 10),
                           c.text);
                break;
            case Op::DrawText:
                p.drawText(r, Qt::TextWordWrap, c.text);
                break;
            // Other ops are left out of the baseline.
            default:
                break;
            }
        }
    }
    benchmark::DoNotOptimize(img.bits());
}

BENCHMARK(BM_AnalogPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValuePutWithRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    benchmark::Initialize(&argc, argv);
    {
        // Glyph and font caches are filled once before anything is measured.
        auto g = analogGauge();
        QImage warm(kSide, kSide, QImage::Format_RGB32);
        gdi::PainterDC dc(&warm);
        g->Draw(dc, {0, 0, kSide, kSide});
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& w = reporter.wall;
    // The ratios need the baseline; without it, nothing is printed.
    const auto base = w.find("BM_QPainterBaseline");
    if (base != w.end()) {
        const Recorded& rec = recorded();
        std::printf("baseline: %d filled shapes, %d lines, %d texts in %.1f us\n", rec.shapes,
                    rec.lines, rec.texts, base->second * 1e6);
        // The machine is shared: CPU time is the steadier of the two figures.
        const auto& cpu = reporter.cpu;
        const double baseCpu = cpu.at("BM_QPainterBaseline");
        // Each gauge is reported only if its benchmark ran, with a wall ratio and a CPU ratio.
        for (const char* name : {"BM_AnalogPaint", "BM_BarPaint"}) {
            const auto it = w.find(name);
            // The ratios divide by the baseline: 300 us against 150 us prints 2.00.
            if (it != w.end())
                std::printf("%s: %.1f us per paint, ratio to baseline %.2f wall, %.2f CPU (aim: "
                            "under 1000 us and within 2)\n",
                            name, it->second * 1e6, it->second / base->second,
                            cpu.at(name) / baseCpu);
        }
        const auto puts = w.find("BM_ValuePutWithRepaint");
        if (puts != w.end())
            std::printf("value puts with repaint: %.0f per second\n", 1.0 / puts->second);
    }
    benchmark::Shutdown();
    return 0;
}
