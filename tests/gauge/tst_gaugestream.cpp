/*
 * Tests the gauge's binary stream. Writing and reading the props and stock properties must
 * round-trip byte for byte, and long strings must take 1-, 3- or 7-byte length prefixes. A stored
 * meter stream must parse exactly to its end, and a link-data version of zero must skip the link
 * block. Hostile streams must fail with CTL_E_INVALIDFILEFORMAT and leave the control at its
 * defaults. Several tests edit saved bytes at fixed offsets taken from the layout that countValues
 * walks: a 16-byte header, the caption's counted string, the back colour, the font, then one entry
 * per GaugePropDefs definition in order.
 */
#include "gauge/bytereader.h"
#include "gauge/gaugeclient.h"
#include "gauge/gaugeids.h"
#include "gauge/gaugestream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string tinyPng(int side)
{
    // Differently sized sides give different PNG bytes, so each picture property gets distinct
    // content.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A value of each property that is not its default and obeys its put rule.
CGaugeProps awayFromDefaults()
{
    CGaugeProps props;
    // n counts definitions from 1 and makes the doubles and picture sizes differ between
    // properties.
    int n = 0;
    for (const GaugePropDef& d : GaugePropDefs()) {
        ++n;
        const double def = props.Num(d.prop);
        switch (d.kind) {
        case GaugePropDef::Bool:
            // Flips 0 and 1.
            props.SetNum(d.prop, def ? 0 : 1);
            break;
        case GaugePropDef::I16:
        case GaugePropDef::I32:
            // Unruled integers add 3. Ruled ones jump to the other end of [lo, hi]: a default
            // equal to lo gives hi, anything else gives lo, so the put rule still holds; e.g. lo
            // 0, hi 3, default 0 gives 3.
            props.SetNum(d.prop, d.rule == GaugePropDef::None ? def + 3
                                 : def == d.lo                ? d.hi
                                                              : d.lo);
            break;
        case GaugePropDef::Colour:
            // The XOR changes only the low three bytes and keeps the top byte of the colour.
            props.SetNum(d.prop, double(std::uint32_t(def) ^ 0x00123456u));
            break;
        case GaugePropDef::Double:
            // e.g. the fourth definition gets its default plus 1.0.
            props.SetNum(d.prop, def + 0.25 * n);
            break;
        case GaugePropDef::Str:
            props.SetText(d.prop, std::string(d.name) + " text");
            break;
        case GaugePropDef::Picture:
            // Sides of 1 to 5 pixels.
            props.SetText(d.prop, tinyPng(n % 5 + 1));
            break;
        }
    }
    // Written as constants or placeholders by the stream.
    props.SetNum(GaugeProp::LDVER, 5);
    props.SetNum(GaugeProp::ZBVERSION, 4096);
    props.SetNum(GaugeProp::DownLoadValue, 0);
    return props;
}

TEST(GaugeStream, EveryValueRoundTrips)
{
    GaugeStock stock;
    stock.caption = std::string(300, 'c'); // a two-byte length prefix
    stock.backColor = 0x00ABCDEF;
    stock.font = GaugeFont{"DejaVu Serif", 1, 0x06, 700, 123456};
    stock.borderStyle = 1;
    stock.enabled = false;
    const CGaugeProps props = awayFromDefaults();
    const Bytes bytes = gaugestream::Write(stock, props);

    GaugeStock readStock;
    CGaugeProps readProps;
    const auto r = gaugestream::Read(bytes, readStock, readProps);
    ASSERT_TRUE(r.ok) << r.error;
    // The stock is compared whole with its equality operator, font and caption included.
    EXPECT_EQ(readStock, stock);
    for (const GaugePropDef& d : GaugePropDefs()) {
        EXPECT_EQ(readProps.Num(d.prop), props.Num(d.prop)) << d.name;
        EXPECT_EQ(readProps.Text(d.prop), props.Text(d.prop)) << d.name;
    }
    // Writing the values read back must reproduce the same bytes, so reading loses or alters
    // nothing the writer emits.
    EXPECT_EQ(gaugestream::Write(readStock, readProps), bytes);
}

TEST(GaugeStream, LongStringsUseTheWiderPrefixes)
{
    // Lengths on both sides of the 255 and 65535 thresholds.
    for (const std::size_t length : {254u, 255u, 65534u, 65535u, 70000u}) {
        GaugeStock stock;
        stock.caption = std::string(length, 'x');
        const Bytes bytes = gaugestream::Write(stock, CGaugeProps());
        GaugeStock back;
        CGaugeProps props;
        ASSERT_TRUE(gaugestream::Read(bytes, back, props).ok) << length;
        EXPECT_EQ(back.caption.size(), length);
        // The prefix is one byte below 255, 0xFF plus a 16-bit length below 65535, and otherwise
        // 0xFF, 0xFFFF and a 32-bit length, as the counted lambda reads it.
        const std::size_t prefix = length < 255 ? 1 : length < 65535 ? 3 : 7;
        // The baseline stream has an empty caption with its own one-byte prefix, hence the minus
        // 1; e.g. 255 adds 255 + 3 - 1 bytes.
        EXPECT_EQ(bytes.size(), gaugestream::Write({}, CGaugeProps()).size() + length + prefix - 1)
            << length;
    }
}

TEST(GaugeStream, ControlLoadsAndSavesTheSameBytes)
{
    GaugeClient a;
    a.put("GaugeType", com::Variant(std::int16_t(1)));
    a.put("Value", com::Variant("1.5,2,3"));
    a.put("Caption", com::Variant("Battery"));
    a.put("Picture", com::Variant(tinyPng(3)));
    a.put("Scale2String", com::Variant("|a||b"));
    const Bytes saved = a.save();

    GaugeClient b;
    // b loads the bytes a saved; saving b must then give the same bytes back.
    ASSERT_EQ(b.control->Load(saved, nullptr), com::S_OK);
    EXPECT_EQ(b.num("NumberOfDataValues"), 3);
    EXPECT_EQ(b.get("Caption"), com::Variant("Battery"));
    EXPECT_EQ(b.save(), saved);
}

// Walks a stream with the encodings alone and returns how many values follow the stock
// part; offset ends where the walk stopped.
int countValues(const Bytes& bytes, std::size_t& offset)
{
    ByteReader in(bytes);
    std::uint32_t u32 = 0;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::string s;
    // One length byte, where 0xFF escapes to a 16-bit length and 0xFFFF escapes to a 32-bit one,
    // then that many bytes; e.g. seven 0xFF bytes give a length of 0xFFFFFFFF.
    const auto counted = [&] {
        in.Read(u8);
        std::uint32_t len = u8;
        if (u8 == 0xFF) {
            in.Read(u16);
            len = u16;
            if (u16 == 0xFFFF)
                in.Read(len);
        }
        return in.Bytes(len, s);
    };
    in.Read(u32); // version
    in.Read(u32); // width
    in.Read(u32); // height
    in.Read(u32); // mask
    // The walk reads one fixed set of stock fields, so it checks that the mask has the single
    // value the walk expects.
    EXPECT_EQ(u32, 0x67u);
    counted();    // Caption
    in.Read(u32); // BackColor
    // 0xFF means no font data. Otherwise 26 fixed bytes follow, the first 16 being the class, then
    // a name with a one-byte length.
    in.Read(u8);  // Font
    if (u8 != 0xFF) {
        in.Bytes(16 + 1 + 2 + 1 + 2 + 4, s);
        in.Read(u8);
        in.Bytes(u8, s);
    }
    in.Read(u16); // BorderStyle
    in.Read(u8);  // Enabled
    // Counts one per definition. The reads are not checked, so whether the bytes fit the layout
    // shows in where offset stops.
    int values = 0;
    for (const GaugePropDef& d : GaugePropDefs()) {
        switch (d.kind) {
        case GaugePropDef::Bool:
            in.Read(u8);
            break;
        case GaugePropDef::I16:
            in.Read(u16);
            break;
        case GaugePropDef::I32:
        case GaugePropDef::Colour:
            in.Read(u32);
            break;
        case GaugePropDef::Double:
            in.Bytes(8, s);
            break;
        case GaugePropDef::Str:
            counted();
            break;
        // 0xFF means no picture. Otherwise a 16-byte class, a 32-bit size and that many bytes
        // follow.
        case GaugePropDef::Picture:
            in.Read(u8);
            if (u8 != 0xFF) {
                in.Bytes(16, s);
                in.Read(u32);
                in.Bytes(u32, s);
            }
            break;
        }
        ++values;
    }
    offset = in.Offset();
    return values;
}

TEST(GaugeStream, MeterPageStreamHas208ValuesAndEndsWithItsData)
{
    // GW_GAUGE_STREAM_DIR is a build-time macro naming the directory of stored streams.
    QFile file(QString(GW_GAUGE_STREAM_DIR) + "/verticalmeter.qxg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray data = file.readAll();
    const Bytes bytes(data.begin(), data.end());
    std::size_t end = 0;
    // 208 definitions walked, and the walk must end exactly at the last byte.
    EXPECT_EQ(countValues(bytes, end), 208);
    EXPECT_EQ(end, bytes.size());

    GaugeClient g;
    ASSERT_EQ(g.control->Load(bytes, nullptr), com::S_OK);
    EXPECT_EQ(g.get("Caption"), com::Variant("Output Load"));
    EXPECT_EQ(g.num("GaugeType"), 3);
    EXPECT_EQ(g.control->Props().I16(GaugeProp::LDVER), 5);
    EXPECT_EQ(g.control->Props().I16(GaugeProp::ZBVERSION), 4096);
}

// Bytes of the link block (entries 2 to 49) as a stream of the given values holds them.
std::size_t linkBlockSize(const CGaugeProps& props)
{
    // Strings are counted with a one-byte prefix, which holds only while each text is under 255
    // bytes.
    std::size_t n = 0;
    for (const GaugePropDef& d : GaugePropDefs())
        if (d.prop >= GaugeProp::LinkServer && d.prop <= GaugeProp::BackStyle)
            n += d.kind == GaugePropDef::Str    ? 1 + props.Text(d.prop).size()
                 : d.kind == GaugePropDef::Bool ? 1
                 : d.kind == GaugePropDef::I16  ? 2
                                                : 4;
    return n;
}

TEST(GaugeStream, LinkDataVersionZeroSkipsTheLinkBlock)
{
    GaugeClient a;
    a.put("Caption", com::Variant("Gauge"));
    a.put("LinkTopic", com::Variant("topic"));
    a.put("FlashSpeed", com::Variant(std::int32_t(999)));
    a.put("NeedleWidth", com::Variant(std::int16_t(33)));
    a.put("Scale2String", com::Variant("|x"));
    const Bytes full = a.save();

    CGaugeProps saved = a.control->Props();
    // 16 header bytes, 1 + 5 for the caption "Gauge", 4 back colour, 1 font flag, 2 border style
    // and 1 enabled, giving 30.
    const std::size_t ldverAt = 16 + 1 + 5 + 4 + 1 + 2 + 1;
    // Rebuilds the stream with LDVER written as two zero bytes and the link block that follows it
    // cut out.
    Bytes old(full.begin(), full.begin() + std::ptrdiff_t(ldverAt));
    old.push_back(0);
    old.push_back(0);
    old.insert(old.end(), full.begin() + std::ptrdiff_t(ldverAt + 2 + linkBlockSize(saved)),
               full.end());

    GaugeClient b;
    ASSERT_EQ(b.control->Load(old, nullptr), com::S_OK);
    // LinkTopic and FlashSpeed lie in the cut block and fall back to "" and 200; NeedleWidth,
    // Scale2String and Caption lie outside it and keep their values.
    EXPECT_EQ(b.get("LinkTopic"), com::Variant(""));
    EXPECT_EQ(b.num("FlashSpeed"), 200);
    EXPECT_EQ(b.num("NeedleWidth"), 33);
    EXPECT_EQ(b.get("Scale2String"), com::Variant("|x"));
    EXPECT_EQ(b.get("Caption"), com::Variant("Gauge"));
}

// spoil edits a valid sample in place, and reason must appear in the error description.
struct Hostile {
    const char* name;
    std::function<void(Bytes&)> spoil;
    const char* reason;
};

class HostileStreams : public ::testing::TestWithParam<Hostile> {};

// A stream of a gauge with a caption "Gauge", the default font and a picture last among
// the pictures, with the offsets of its parts.
struct Sample {
    Bytes bytes;
    // The caption's length prefix follows the 16-byte header.
    static constexpr std::size_t kCaption = 16;
    // Caption "Gauge" takes 1 + 5 bytes and the back colour 4, so the font's flag byte is at 26.
    static constexpr std::size_t kFont = 16 + 6 + 4;
    std::size_t picture = 0; // PictureMove's flag byte
};

Sample sample()
{
    GaugeClient g;
    g.put("Caption", com::Variant("Gauge"));
    // The first save has no PictureMove picture, so that property is written as a lone flag byte.
    Sample s;
    s.bytes = g.save();
    const std::size_t before = s.bytes.size();
    g.put("PictureMove", com::Variant(tinyPng(2)));
    s.bytes = g.save();
    // Everything after PictureMove is the same length in both streams.
    std::size_t tail = 0;
    bool seen = false;
    for (const GaugePropDef& d : GaugePropDefs()) {
        // The sizes of the definitions after PictureMove as written at defaults: empty strings and
        // absent pictures take one byte each.
        if (seen)
            tail += d.kind == GaugePropDef::Str       ? 1
                    : d.kind == GaugePropDef::Bool    ? 1
                    : d.kind == GaugePropDef::I16     ? 2
                    : d.kind == GaugePropDef::Double  ? 8
                    : d.kind == GaugePropDef::Picture ? 1
                                                      : 4;
        seen = seen || d.prop == GaugeProp::PictureMove;
    }
    // In the first stream tail bytes follow PictureMove's single flag byte, so the flag sits at
    // before - tail - 1; e.g. before 1000 and tail 200 give 799. The second stream matches it up
    // to that point.
    s.picture = before - tail - 1;
    return s;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Writes v little-endian at at through at + 3, which must lie inside b.
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST_P(HostileStreams, FailWithTheFormatErrorAndLeaveDefaults)
{
    Sample s = sample();
    GetParam().spoil(s.bytes);
    GaugeClient g;
    // Set before the load, so the final check shows that a failed load returns the control to its
    // defaults instead of keeping earlier state.
    g.put("NeedleWidth", com::Variant(std::int16_t(50)));
    com::ExcepInfo e;
    EXPECT_EQ(g.control->Load(s.bytes, &e), com::CTL_E_INVALIDFILEFORMAT);
    EXPECT_EQ(e.code, com::CTL_E_INVALIDFILEFORMAT);
    EXPECT_NE(e.description.find(GetParam().reason), std::string::npos) << e.description;
    EXPECT_EQ(g.save(), DefaultStream());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileStreams,
    ::testing::Values(
        Hostile{"empty", [](Bytes& b) { b.clear(); }, "stream ends in version"},
        Hostile{"truncated", [](Bytes& b) { b.resize(b.size() - 3); }, "stream ends in"},
        Hostile{"oversized", [](Bytes& b) { b.push_back(0); }, "data after the last property"},
        Hostile{"newer_version", [](Bytes& b) { b[0] = 5; }, "unsupported version"},
        Hostile{"other_major", [](Bytes& b) { b[2] = 2; }, "unsupported version"},
        Hostile{"unknown_stock_bits", [](Bytes& b) { b[12] |= 0x10; }, "unknown stock"},
        Hostile{"caption_beyond_data",
                [](Bytes& b) {
                    // Claims 200 caption bytes, but only 10 bytes remain from the prefix on.
                    b[Sample::kCaption] = 200;
                    b.resize(Sample::kCaption + 10);
                },
                "length of Caption beyond the data"},
        Hostile{"caption_of_4_gib",
                [](Bytes& b) {
                    // Replaces the 1 + 5 caption bytes with both escapes and a 32-bit length of
                    // 0xFFFFFFFF.
                    const Bytes wide = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
                    b.erase(b.begin() + Sample::kCaption, b.begin() + Sample::kCaption + 6);
                    b.insert(b.begin() + Sample::kCaption, wide.begin(), wide.end());
                },
                "length of Caption beyond the data"},
        Hostile{"unknown_font_class",
                [](Bytes& b) {
                    // Flag 0 says font data follows, then a 16-byte class of 0x42 bytes that is
                    // not the font class.
                    b[Sample::kFont] = 0;
                    b.insert(b.begin() + Sample::kFont + 1, 16, 0x42);
                },
                "unknown font class"},
        Hostile{"font_name_beyond_data",
                [](Bytes& b) {
                    const auto id = gauge::kFontClsid.toBytes();
                    Bytes font = {0};
                    font.insert(font.end(), id.begin(), id.end());
                    // Ten fixed bytes complete the 26, then a name length of 250.
                    font.insert(font.end(), {1, 0, 0, 0, 0x90, 1, 0x80, 0x38, 1, 0, 250});
                    b[Sample::kFont] = font[0];
                    b.insert(b.begin() + Sample::kFont + 1, font.begin() + 1, font.end());
                    // Keeps only 20 of the 250 promised name bytes.
                    b.resize(Sample::kFont + font.size() + 20);
                },
                "font name beyond the data"},
        Hostile{"font_of_other_version",
                [](Bytes& b) {
                    const auto id = gauge::kFontClsid.toBytes();
                    b[Sample::kFont] = 0;
                    b.insert(b.begin() + Sample::kFont + 1, id.begin(), id.end());
                    // The right class, followed by an inserted byte 2 that the reader takes as the
                    // font version.
                    b.insert(b.begin() + Sample::kFont + 17, 2);
                },
                "unknown font version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostilePictures, ASizeBeyondTheDataOrAnUnreadableImageFails)
{
    const Sample s = sample();
    // After PictureMove's flag come the 16-byte class and then the 32-bit size.
    const std::size_t sizeAt = s.picture + 1 + 16;
    // Two sizes far beyond the data, plus 0 and 5, which cut the PNG so the image cannot be read.
    for (const std::uint32_t lie : {0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 5u}) {
        Bytes b = s.bytes;
        put32(b, sizeAt, lie);
        GaugeClient g;
        com::ExcepInfo e;
        EXPECT_EQ(g.control->Load(b, &e), com::CTL_E_INVALIDFILEFORMAT) << lie;
        EXPECT_EQ(g.save(), DefaultStream()) << lie;
    }
    Bytes unknownClass = s.bytes;
    // Flips the first class byte so it no longer matches any known picture class.
    unknownClass[s.picture + 1] ^= 0xFF;
    GaugeClient g;
    com::ExcepInfo e;
    EXPECT_EQ(g.control->Load(unknownClass, &e), com::CTL_E_INVALIDFILEFORMAT);
    EXPECT_NE(e.description.find("unknown picture class"), std::string::npos) << e.description;
}

TEST(HostileValues, RangesAndEnumerationsAreKeptSane)
{
    // A NaN range is refused; a GaugeType of 9 in a stream reads as a circle.
    GaugeStock stock;
    CGaugeProps props;
    props.SetNum(GaugeProp::StartValue, std::numeric_limits<double>::quiet_NaN());
    Bytes nan = gaugestream::Write(stock, props);
    GaugeClient g;
    EXPECT_EQ(g.control->Load(nan, nullptr), com::CTL_E_INVALIDFILEFORMAT);

    CGaugeProps odd;
    odd.SetNum(GaugeProp::GaugeType, 9);
    // An out-of-range box count must read back as 100.
    odd.SetNum(GaugeProp::NumberOfBoxes, 30000);
    ASSERT_EQ(g.control->Load(gaugestream::Write(stock, odd), nullptr), com::S_OK);
    EXPECT_EQ(g.num("GaugeType"), 0);
    EXPECT_EQ(g.num("NumberOfBoxes"), 100);
}

// Random and mutated streams: each loads or fails with the format error; a failure
// leaves the defaults. Runs under the sanitizers with the rest of the tests.
TEST(GaugeStreamFuzz, RandomAndMutatedStreamsNeverReadPastTheData)
{
    const Bytes defaults = DefaultStream();
    // Seeds are a picture-bearing sample, the defaults, and a stream with a font and four values.
    std::vector<Bytes> seeds = {sample().bytes, DefaultStream()};
    {
        GaugeClient g;
        g.put("Font", com::Variant("DejaVu Sans,9,bold"));
        g.put("Value", com::Variant("1,2,3,4"));
        seeds.push_back(g.save());
    }
    // A fixed seed, so every run mutates the same way and a failure reproduces.
    std::mt19937 rng(20240611);
    // The image decoder complains about every broken picture; that is expected here.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    GaugeClient g;
    int loaded = 0;
    int refused = 0;
    constexpr int kRuns = 40000;
    for (int run = 0; run < kRuns; ++run) {
        Bytes b;
        // Every tenth run is pure noise of 0 to 699 bytes; the others apply one to four edits to a
        // seed: a bit flip, a byte set to 00 or FF, a truncation, an insert or an erase.
        if (run % 10 == 0) {
            b.resize(rng() % 700);
            for (auto& byte : b)
                byte = std::uint8_t(rng());
        } else {
            b = seeds[rng() % seeds.size()];
            const int edits = 1 + int(rng() % 4);
            // Stops editing once a truncation empties b, since rng() % 0 would follow.
            for (int k = 0; k < edits && !b.empty(); ++k) {
                const std::size_t at = rng() % b.size();
                switch (rng() % 5) {
                case 0:
                    b[at] ^= std::uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    b[at] = std::uint8_t(rng() % 2 ? 0xFF : 0x00);
                    break;
                case 2:
                    b.resize(at);
                    break;
                case 3:
                    b.insert(b.begin() + std::ptrdiff_t(at), std::uint8_t(rng()));
                    break;
                default:
                    b.erase(b.begin() + std::ptrdiff_t(at));
                    break;
                }
            }
        }
        // A copy of exactly the stream's size, so that any read past it is caught.
        const auto exact = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(1, b.size()));
        std::copy(b.begin(), b.end(), exact.get());
        // One control takes every run, so a refusal must restore the defaults even after an
        // earlier successful load.
        const com::HRESULT hr = g.control->Load({exact.get(), b.size()}, nullptr);
        if (hr == com::S_OK) {
            ++loaded;
        } else {
            // Besides the format error, an out-of-memory result is accepted as a refusal.
            ASSERT_TRUE(hr == com::CTL_E_INVALIDFILEFORMAT || hr == com::CTL_E_OUTOFMEMORY) << hr;
            ASSERT_EQ(g.save(), defaults);
            ++refused;
        }
    }
    qInstallMessageHandler(previous);
    // Both outcomes must occur, so the mutations both keep some streams readable and break others.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    RecordProperty("loaded", loaded);
    RecordProperty("refused", refused);
}

} // namespace
