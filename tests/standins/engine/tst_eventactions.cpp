// The engine stand-in keeps the events' action settings: requests, saves, their rights
// and their file.
#include "standins/engine/credentials.h"
#include "standins/engine/enginecore.h"
#include "standins/engine/enginesession.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gwserver;

namespace {

const QByteArray kAll = "11111111110000000000000000000000";
const QByteArray kNone = "00000000000000000000000000000000";

// An engine whose settings live in a file of the test, with a recorder of what goes to
// every console and to the others.
struct Engine {
    // The settings come from the test's file, then an admin user is added in memory so that
    // console() can log in. The lambda runs at once, so the core is built from the finished
    // settings, under the same host name the consoles below register with.
    explicit Engine(const QString& path)
        : core(
              [&] {
                  CEngineSettings s = CEngineSettings::load(path);
                  s.users.insert(QStringLiteral("admin"), "gridwarden");
                  return s;
              }(),
              "ENGINEHOST")
    {
        // Every broadcast message is recorded in order; the tests look for one with contains().
        core.setBroadcast([this](const QByteArray& m) { broadcasts.append(m); });
        // Messages sent to every console but one land here; the excluded session pointer is
        // ignored, so each such send counts once.
        core.setBroadcastExcept([this](const QByteArray& m, const void*) { toOthers.append(m); });
    }
    CEngineCore core;
    QList<QByteArray> broadcasts;
    QList<QByteArray> toOthers;
};

class EventActions : public ::testing::Test {
protected:
    // Each test gets a fresh QTemporaryDir, so the settings file is absent unless the test writes
    // it first.
    QString path() const { return dir.filePath(QStringLiteral("gwserver.ini")); }
    // A registered console, logged in as the administrator unless told otherwise.
    std::unique_ptr<CEngineSession> console(Engine& engine, bool logIn = true)
    {
        // The registration line always goes first. The 104 login follows only when logIn is true,
        // which lets tests see what a console without the administrator's rights is given.
        auto s = std::make_unique<CEngineSession>(engine.core);
        s->handle("100,11,0,1,ENGINEHOST,CONSOLE1,2");
        if (logIn)
            s->handle("104," + encodeCredentials("admin,gridwarden"));
        return s;
    }
    // Gives an empty array while the file does not exist, so contains() checks on it simply fail.
    QByteArray fileText() const
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
};

// Saves every kind once and checks each echo. A second engine on the same file then shows that the
// values were written and read back.
TEST_F(EventActions, EveryKindIsStoredEchoedAndKeptOverARestart)
{
    const QList<QByteArray> saves = {
        "1022,2," + kAll + ',' + kAll + ",90,600",
        "1102,2," + kAll + ',' + kAll + ",15,300,123,456",
        "1062,2," + kAll + ',' + kAll + ",30,notify.sh,restored.sh",
        "1082,2," + kAll + ',' + kAll + ",45,ops@example.com,Power failed,Power back",
        "1032,2," + kAll + ',' + kAll + ",120",
        "1042,2," + kAll + ',' + kAll + ",180",
        "1052,2," + kAll + ',' + kAll + ",60",
        "1072,2," + kAll + ',' + kAll,
        "1092,2," + kAll + ',' + kAll,
        "1132,2," + kAll + ',' + kAll + ",+300S,,-25%",
        "1135,2," + kAll + ',' + kAll + ",,+60S",
    };
    {
        Engine engine(path());
        auto s = console(engine);
        for (const QByteArray& save : saves) {
            const QList<QByteArray> out = s->handle(save);
            ASSERT_EQ(out.size(), 1) << save.constData();
            // The echo: the reply's code, the engine's flags, the settings as saved.
            const QByteArray code = QByteArray::number(save.left(4).toInt() - 2);
            // Skips "1022,2," (7 bytes) and two 32-character flag strings with their commas (66
            // bytes), so for the first save this is "90,600". For 1072 and 1092 it is empty, and
            // endsWith always holds.
            const QByteArray settings = save.mid(QByteArray("1022,2,").size() + 2 * 33);
            EXPECT_TRUE(out[0].startsWith(code + ",2," + kAll + ',')) << out[0].constData();
            EXPECT_TRUE(out[0].endsWith(settings)) << out[0].constData();
        }
        // Each of the eleven saves reaches the other consoles exactly once.
        EXPECT_EQ(engine.toOthers.size(), saves.size());
        EXPECT_EQ(engine.toOthers.last(), "510,2," + kAll) << "each saved kind's bit is set";
    }
    Engine again(path());
    // No login here: reading stored settings does not need the administrator's rights.
    auto s = console(again, false);
    EXPECT_EQ(s->handle("1061,2").value(0),
              "1060,2," + kAll + ',' + kAll + ",30,notify.sh,restored.sh");
    EXPECT_EQ(s->handle("1081,2").value(0),
              "1080,2," + kAll + ',' + kAll + ",45,ops@example.com,Power failed,Power back");
    // The reply puts the number of entries before them: "+300S,,-25%" is three fields, so 3, and
    // ",+60S" is two.
    EXPECT_EQ(s->handle("1131,2").value(0), "1130,2," + kAll + ',' + kAll + ",3,+300S,,-25%");
    EXPECT_EQ(s->handle("1134,2").value(0), "1133,2," + kAll + ',' + kAll + ",2,,+60S");
    // One reply gathers values saved through 1102, 1022, 1062, 1032, 1042 and 1052, in that order.
    EXPECT_EQ(s->handle("516,2").value(0),
              "515,2," + kAll + ",15,,90,600,30,notify.sh,restored.sh,120,180,60");
    EXPECT_EQ(s->handle("1011,2").value(0), "1010,2," + kAll);
}

TEST_F(EventActions, OnlyTheSavedKindsBitsAreTaken)
{
    Engine engine(path());
    auto a = console(engine);
    // mid(7) drops "1010,0," and leaves the flag string, parsed into the mask held before the
    // saves.
    const quint32 before = parseFlagString(a->handle("1011,0").value(0).mid(7));
    // Consoles that both started from "nothing enabled" save different kinds.
    a->handle("1022,0," + kAll + ",1" + kNone.mid(1) + ",0,0");
    // Only character 2 (0x4) is set here. The all-zero first flag field clears bit 2 of the global
    // kinds checked below.
    a->handle("1062,0," + kNone + ',' + kNone.left(2) + '1' + kNone.mid(3) + ",0,a.sh,b.sh");
    EXPECT_EQ(a->handle("1011,0").value(0), "1010,0," + flagString(before | 0x5));
    // Bits 0 to 9 except bit 2, which the 1062 save cleared.
    const QByteArray kinds = "1000," + flagString(0x3FF & ~0x4u) + ',' + kAll;
    EXPECT_EQ(engine.core.actionKindsMessage(false), kinds);
    EXPECT_TRUE(engine.broadcasts.contains(kinds)) << "every console hears of the global kinds";
}

TEST_F(EventActions, RefusedSavesChangeNothingAndTheFileStaysWhole)
{
    // The file exists before the engine loads it and holds a section the action saves never touch.
    QFile seed(path());
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("[UPS]\nName=Rack 7\n[Actions]\nEvent0=1\n");
    seed.close();
    Engine engine(path());
    auto s = console(engine);
    const QByteArray before = s->handle("1021,0").value(0);
    const QList<QByteArray> bad = {
        "1022,0," + kAll + ',' + kAll + ",abc,0",   // a delay that is no number
        "1022,0," + kAll + ',' + kAll + ",43201,0", // beyond 12 hours
        "1022,0," + kAll + ',' + kAll + ",5",       // a field missing
        "1022,0," + kAll + ',' + kAll + ",5,5,5",   // one too many
        "1062,0," + kAll + ',' + kAll + ",0," + QByteArray(300, 'x') + ",b",
        "1132,0," + kAll + ',' + kAll + ",+5X", // not an entry
        "517,0,1,0,,0,0,0,a,b,0,0",             // eleven fields
    };
    for (const QByteArray& save : bad)
        s->handle(save);
    // None of the refused saves altered the stored values.
    EXPECT_EQ(s->handle("1021,0").value(0), before);
    // Event 99 is unknown, so neither its save nor its read gets any reply.
    EXPECT_TRUE(s->handle("1022,99," + kAll + ',' + kAll + ",0,0").isEmpty()) << "unknown event";
    EXPECT_TRUE(s->handle("1021,99").isEmpty());
    EXPECT_TRUE(s->handle("1021,x").isEmpty());
    EXPECT_TRUE(fileText().contains("Name=Rack 7"));
    // Nothing was saved, so no event section was written into the file.
    EXPECT_FALSE(fileText().contains("[Event0]"));
}

TEST_F(EventActions, AConsoleThatMayNotChangeGetsWhatIsStored)
{
    Engine engine(path());
    auto s = console(engine, false);
    const QByteArray stored = s->handle("1031,1").value(0);
    // Without a login, the save is answered with the stored values instead of the sent ones.
    // Nothing goes to other consoles and nothing is written.
    EXPECT_EQ(s->handle("1032,1," + kNone + ',' + kAll + ",600").value(0), stored);
    EXPECT_TRUE(engine.toOthers.isEmpty());
    EXPECT_FALSE(fileText().contains("OsShutdownDelay"));
}

TEST_F(EventActions, AnOldEnginesSaveTakesItsKindsOnly)
{
    Engine engine(path());
    auto s = console(engine);
    const quint32 before = parseFlagString(s->handle("1011,3").value(0).mid(7));
    const QList<QByteArray> out = s->handle("517,3,0000011111,30,,15,60,45,c.sh,d.sh,120,300,30");
    ASSERT_EQ(out.size(), 1);
    // Of bits 5 to 9 only remote shutdown (5) belongs to an old engine's save.
    const quint32 expected = (before & ~0x3Fu) | 0x20u;
    EXPECT_EQ(out[0], "515,3," + flagString(expected) + ",30,,15,60,45,c.sh,d.sh,120,300,30");
}

} // namespace
