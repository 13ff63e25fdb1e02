// A real Prometheus server scrapes the real engine every second and evaluates the example
// alerting rules while the engine's UPS loses the utility: the series Prometheus stores
// are the engine's, the target is up, and the on-battery alert fires.

#include "tests/standins/engine/metricsengine.h"
#include "tests/support/httpexchange.h"
#include "tests/support/terminateprocess.h"
#include "tests/support/waitfor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The prometheus program with its own configuration and storage, on a free port.
class PrometheusServer {
public:
    ~PrometheusServer() { gwtest::terminateProcess(m_process); }

    bool start(const QString& folder, const QByteArray& config)
    {
        m_config = folder + QStringLiteral("/prometheus.yml");
        QFile file(m_config);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
        file.close();
        // The free port found may be taken before Prometheus binds it: then it ends at
        // once, and another port is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freePort();
            m_process.setStandardErrorFile(folder + QStringLiteral("/prometheus.log"));
            m_process.start(
                QStandardPaths::findExecutable(QStringLiteral("prometheus")),
                {QStringLiteral("--config.file=") + file.fileName(),
                 QStringLiteral("--storage.tsdb.path=") + folder + QStringLiteral("/data"),
                 QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port),
                 QStringLiteral("--log.level=warn")});
            if (!m_process.waitForStarted(10000))
                return false;
            if (gwtest::waitFor(
                    [&] {
                        return m_process.state() != QProcess::Running ||
                               gwtest::httpGet(m_port, "/-/ready").status == 200;
                    },
                    120000) &&
                m_process.state() == QProcess::Running)
                return true;
            gwtest::terminateProcess(m_process);
        }
        return false;
    }

    // The result of an instant query: its "result" array.
    QJsonArray query(const QString& expression) const
    {
        const gwtest::HttpAnswer answer =
            gwtest::httpGet(m_port, "/api/v1/query?query=" + QUrl::toPercentEncoding(expression));
        return QJsonDocument::fromJson(answer.body)
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("result"))
            .toArray();
    }
    QJsonObject api(const QByteArray& path) const
    {
        return QJsonDocument::fromJson(gwtest::httpGet(m_port, path).body).object();
    }

    // Takes up a new configuration (POST /-/reload needs a flag; SIGHUP does not).
    bool reload(const QByteArray& config)
    {
        QFile file(m_config);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
        file.close();
        ::kill(pid_t(m_process.processId()), SIGHUP);
        return true;
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    QProcess m_process;
    QString m_config;
    quint16 m_port = 0;
};

// The value of the first sample in a scrape whose line starts with the series given.
QByteArray scrapedValue(quint16 port, const QByteArray& series)
{
    for (const QByteArray& line : gwtest::httpGet(port, "/metrics").body.split('\n'))
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1);
    return {};
}

QString sampleValue(const QJsonArray& result)
{
    return result.isEmpty()
               ? QString()
               : result[0].toObject().value(QStringLiteral("value")).toArray()[1].toString();
}

TEST(PrometheusScrape, StoresTheEngineSeriesAndFiresTheOnBatteryAlert)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The example rules, with a minute on battery shortened to a few seconds.
    QFile shipped(QStringLiteral(GW_RULES_PATH));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray rules = shipped.readAll();
    ASSERT_TRUE(rules.contains("for: 1m"));
    rules.replace("for: 1m", "for: 3s");
    QFile copy(folder.filePath(QStringLiteral("rules.yml")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(rules);
    copy.close();

    // Prometheus is up before the engine, so it sees the engine on utility power before
    // the scenario's failure (a few seconds after the engine's start).
    gwtest::MetricsEngine engine;
    quint16 metricsPort = 0;
    PrometheusServer prometheus;
    const auto config = [&](quint16 port) {
        return "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
               "rule_files:\n  - " +
               copy.fileName().toUtf8() +
               "\nscrape_configs:\n  - job_name: gwserver\n"
               "    static_configs:\n      - targets: ['127.0.0.1:" +
               QByteArray::number(port) + "']\n";
    };
    for (int attempt = 0; attempt < 5 && engine.metricsPort == 0; ++attempt) {
        // The port found free may be taken before the engine binds it: then another.
        metricsPort = PrometheusServer::freePort();
        if (attempt == 0)
            ASSERT_TRUE(prometheus.start(folder.path(), config(metricsPort)));
        else
            ASSERT_TRUE(prometheus.reload(config(metricsPort)));
        engine.start({QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:%1").arg(metricsPort),
                      QStringLiteral("--scenario"), QStringLiteral("fail 15 3600")});
    }
    ASSERT_EQ(engine.metricsPort, metricsPort);

    const QJsonArray groups =
        prometheus.api("/api/v1/rules").value("data").toObject().value("groups").toArray();
    QStringList alerts;
    for (const auto& group : groups)
        for (const auto& rule : group.toObject().value("rules").toArray())
            alerts << rule.toObject().value("name").toString();
    EXPECT_EQ(alerts, QStringList({"UpsOnBattery", "UpsRuntimeLow"}));

    EXPECT_TRUE(gwtest::waitFor(
        [&] {
            return sampleValue(prometheus.query(QStringLiteral("up{job=\"gwserver\"}"))) == "1";
        },
        120000));
    // The charge Prometheus holds is the one the engine gives (it changes now and then:
    // both are read again until they agree).
    const QByteArray charge =
        "gridwarden_ups_battery_charge_ratio{ups=\"Rack \\\"7\\\" \\\\ caf\xc3\xa9\"}";
    QString stored;
    QByteArray scraped;
    EXPECT_TRUE(gwtest::waitFor(
        [&] {
            stored = sampleValue(prometheus.query(QString::fromUtf8(charge)));
            scraped = scrapedValue(engine.metricsPort, charge);
            return !stored.isEmpty() && stored.toUtf8() == scraped;
        },
        120000))
        << "Prometheus " << stored.toStdString() << ", engine " << scraped.toStdString();

    QJsonArray firing;
    EXPECT_TRUE(gwtest::waitFor(
        [&] {
            firing = prometheus.query(
                QStringLiteral("ALERTS{alertname=\"UpsOnBattery\",alertstate=\"firing\"}"));
            return !firing.isEmpty();
        },
        120000));
    ASSERT_FALSE(firing.isEmpty());
    EXPECT_EQ(firing[0].toObject().value("metric").toObject().value("ups").toString(),
              QString::fromUtf8("Rack \"7\" \\ caf\xc3\xa9"));
    // It went through pending: the time it became active is when the failure was seen.
    EXPECT_FALSE(
        prometheus.query(QStringLiteral("ALERTS_FOR_STATE{alertname=\"UpsOnBattery\"}")).isEmpty());
}

} // namespace
