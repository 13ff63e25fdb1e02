// Push latency inside one process: a local peer sends value messages (201) for the four
// meters of the horizontal meter page over loopback; each change is timed from the send
// to the end of the repaint of the gauge that shows it. A plain loopback round trip of
// the same sockets, measured in the same run, is the baseline.

#include "enginelink/engineconnection.h"
#include "enginelink/upsdatamodel.h"
#include "pages/controlhost.h"
#include "pages/meterpage.h"
#include "shell/consolesettings.h"
#include "shell/sessionstate.h"
#include "tests/support/scriptedengine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each change goes to meter i % kMeters, so each of the four meters gets 750 of the 3000 changes,
// and the baseline makes the same number of round trips.
constexpr int kChanges = 3000;
constexpr int kMeters = 4;

// Ignores every choice the page reports, since only its painting is measured.
class NoHost : public MeterPageHost {
    void meterTypeChosen(int) override {}
    void summaryLayoutChosen() override {}
    void thresholdsChosen(MeterPageIds::Target) override {}
};

// Notes when a gauge has finished painting.
class PaintWatch : public QObject {
public:
    int paintedMeter = -1;
    std::vector<QWidget*> gauges;

protected:
    // Paints the widget at once by sending the event again with this filter removed, so the filter
    // is not re-entered. Only then does it record which gauge painted, so a sample includes the
    // paint itself. Returning true stops Qt from delivering the same paint a second time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        widget->removeEventFilter(this);
        QApplication::sendEvent(widget, event);
        widget->installEventFilter(this);
        const auto at = std::find(gauges.begin(), gauges.end(), widget);
        if (at != gauges.end())
            paintedMeter = int(at - gauges.begin());
        return true;
    }
};

// Returns false once more than 5000 ms have passed; between checks it processes events for at most
// 1 ms.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Figures {
    double p50, p99;
};

// Needs at least one sample. For 3000 samples, p50 is sorted index 1500 and p99 is index min(2999,
// 2970) = 2970.
Figures percentiles(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets widgets paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GW_CLASS_REGISTRY", QByteArray(GW_ROOT_DIR) + "/ini/classreg.ini");
    QApplication app(argc, argv);
    session().socketMode = 1;
    session().engineLevel = 2;

    QTemporaryDir dir;
    ConsoleSettings settings(dir.filePath("gwclient.ini"));
    UpsDataModel model;
    EngineConnection::Timing timing;
    timing.keepAlivePeriodMs = 3600 * 1000;
    EngineConnection link(model, settings, timing);
    gwtest::ScriptedEngine engine;
    // The link counts as up only once the scripted engine has received exactly one message 100.
    if (!link.connectTo("127.0.0.1", engine.serverPort()) ||
        !spinUntil([&] { return engine.count(100) == 1; })) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    engine.send("101,11,0,0,0,0,0");
    engine.send("204,0,Input Voltage,Input,1,111,1,V,230,3,1,Output Load,Output,0,111,0,%,40,3,"
                "2,Battery Capacity,Battery,0,111,0,%,100,3,3,Runtime Remaining,Battery,0,111,0,"
                "Min,60,3");
    // Message 204 describes four variables numbered 0 to 3, one for each meter.
    if (!spinUntil([&] { return model.variableCount() == kMeters; })) {
        std::fprintf(stderr, "no variables\n");
        return 1;
    }
    for (int m = 0; m < kMeters; ++m)
        model.meters[size_t(m)] = {m, true, true, 0, 300, {}};

    NoHost host;
    QWidget window;
    window.resize(662, 402);
    CMeterPage* page = CMeterPage::create(CMeterPage::Kind::Horizontal, model, host, &window);
    // Each changed variable reaches the page, whose gauge then repaints.
    QObject::connect(&link, &EngineConnection::modelChanged, page, [page](const ModelChanges& c) {
        for (const int variable : c.variables)
            page->OnVariableChanged(variable);
    });
    window.show();
    PaintWatch watch;
    // A gauge's index in `gauges` is its meter number, which is what `paintedMeter` reports.
    for (int m = 0; m < kMeters; ++m) {
        watch.gauges.push_back(page->gauge(m));
        page->gauge(m)->installEventFilter(&watch);
    }
    QElapsedTimer settle; // the first paints pass
    settle.start();
    // Without this wait, the initial paints could end the first timed changes.
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::vector<double> push;
    QElapsedTimer clock;
    for (int i = 0; i < kChanges; ++i) {
        const int meter = i % kMeters;
        // Resetting first means a late paint from the previous change can't end this one.
        watch.paintedMeter = -1;
        clock.start();
        // The message is "201,meter,value,3" with a value from 100 to 249. For example, i = 5
        // gives "201,1,105,3". A meter's next change is i + 4, and (i + 4) % 150 never equals i %
        // 150, so every message moves its meter and forces a repaint.
        engine.send("201," + QByteArray::number(meter) + ',' + QByteArray::number(100 + i % 150) +
                    ",3");
        // Only the paint of the meter just changed ends the wait.
        if (!spinUntil([&] { return watch.paintedMeter == meter; })) {
            std::fprintf(stderr, "change %d never painted\n", i);
            return 1;
        }
        // nsecsElapsed divided by 1e6 gives milliseconds, matching the printed units.
        push.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    // The baseline: one byte there and back over a loopback connection of this process.
    QTcpServer server;
    // Port 0 is chosen by the system; serverPort() reads it back for the client.
    server.listen(QHostAddress::LocalHost);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket* peer = nullptr;
    spinUntil([&] { return (peer = server.nextPendingConnection()) != nullptr; });
    // The accepted socket echoes whatever it reads, so each byte written comes back to the client.
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->write(peer->readAll()); });
    std::vector<double> roundTrip;
    for (int i = 0; i < kChanges; ++i) {
        clock.start();
        client.write("x");
        // A reply counts as soon as any byte is readable; readAll then empties the socket for the
        // next trip.
        if (!spinUntil([&] { return client.bytesAvailable() > 0; }))
            return 1;
        client.readAll();
        roundTrip.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    const Figures p = percentiles(push);
    const Figures r = percentiles(roundTrip);
    std::printf("push to repainted gauge: p50 %.3f ms, p99 %.3f ms over %d changes\n", p.p50, p.p99,
                kChanges);
    std::printf("loopback round trip:     p50 %.3f ms, p99 %.3f ms\n", r.p50, r.p99);
    // A ratio near 1 means a push costs about as much as a bare loopback round trip.
    std::printf("ratio push/round trip:   p50 %.1f, p99 %.1f\n", p.p50 / r.p50, p.p99 / r.p99);
    return 0;
}
