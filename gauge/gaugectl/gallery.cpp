/*
 * Builds a fixed catalogue of demonstration gauges and renders them to images. Each Tile pairs a
 * name with an ordered list of property name/value puts and a size. RenderTile creates a control
 * through a caller-supplied factory, sets its extent, applies the puts through the
 * DispQXSetProperty method and draws it into a white RGB32 image. RenderSheet lays every tile out
 * on a grid with its name beneath. The catalogue is built on first use and shared afterwards; a
 * failure to create a control or set a property yields a null image and, when an error pointer is
 * given, a message.
 */
#include "gauge/gaugectl/gallery.h"

#include "gauge/gaugeids.h"
#include "platform/com/control.h"
#include "platform/gdi/painterdc.h"

#include <QPainter>

namespace gallery {

namespace {

using Puts = std::vector<std::pair<std::string, std::string>>;

// What most tiles share: a value, zones laid over the range, a caption.
Puts dial(const std::string& caption, Puts extra)
{
    // The shared puts come first and the extras after, and puts are applied in order, so an extra
    // of the same name wins: the arc tiles' Value 40 replaces 62.
    Puts p{{"Caption", caption}, {"WarningArea", "True"}, {"Value", "62"}, {"Scale1Style", "2"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
}

std::vector<Tile> makeTiles()
{
    std::vector<Tile> t;
    const char* needles[] = {"Line",      "Pointed",    "Arrow",           "Knob",
                             "KnobPlate", "NeedleKnob", "NeedleKnobPlate", "Bottle"};
    // n runs 1 to 8 and needles[n - 1] names each: n = 3 gives the tile "needle-Arrow" with
    // NeedleType 3.
    for (int n = 1; n <= 8; ++n)
        t.push_back(
            {std::string("needle-") + needles[n - 1],
             dial(needles[n - 1], {{"GaugeType", "0"}, {"NeedleType", std::to_string(n)}})});
    const char* arcs[] = {"Bottom",     "Left",    "Top",      "Right",
                          "LeftBottom", "LeftTop", "RightTop", "RightBottom"};
    // ArcType is the index into arcs: a = 4 gives "arc-LeftBottom", captioned "Arc LeftBottom".
    for (int a = 0; a < 8; ++a)
        t.push_back({std::string("arc-") + arcs[a],
                     dial(std::string("Arc ") + arcs[a],
                          {{"GaugeType", "1"}, {"ArcType", std::to_string(a)}, {"Value", "40"}})});
    // Only this tile states its width and height; the others take Tile's own defaults.
    t.push_back({"horizontal",
                 {{"GaugeType", "2"},
                  {"WarningArea", "True"},
                  {"Value", "70"},
                  {"Caption", "Horizontal"},
                  {"NeedleWidth", "3"},
                  {"ZoneOffset", "0"},
                  {"ZoneHeight", "20"},
                  {"DisplayMarkHighValue", "True"},
                  {"MarkHighValue", "85"},
                  {"DisplayMarkLowValue", "True"},
                  {"MarkLowValue", "15"},
                  {"TopBorder", "30"},
                  {"ValueY", "20"}},
                 160,
                 160});
    t.push_back({"vertical",
                 {{"GaugeType", "3"},
                  {"WarningArea", "True"},
                  {"Value", "82"},
                  {"Caption", "Output Load"},
                  {"NeedleWidth", "3"},
                  {"CautionStart", "80"},
                  {"CautionEnd", "90"},
                  {"DangerStart", "90"},
                  {"DangerEnd", "100"},
                  {"OKStartValue", "0"},
                  {"OKEndValue", "80"}}});
    t.push_back({"led-horizontal",
                 {{"GaugeType", "4"},
                  {"Value", "50"},
                  {"Caption", "LED bar"},
                  {"NumberOfBoxes", "8"},
                  {"ValueY", "20"}}});
    t.push_back({"led-vertical",
                 {{"GaugeType", "5"},
                  {"Value", "70"},
                  {"Caption", "LED column"},
                  {"NumberOfBoxes", "8"},
                  {"LEDBoxWidth", "20"},
                  {"LEDBoxOffset", "40"}}});
    t.push_back({"led-circle",
                 {{"GaugeType", "6"},
                  {"Value", "65"},
                  {"Caption", "LED circle"},
                  {"NumberOfBoxes", "10"},
                  {"LEDStartAtStart", "True"}}});
    t.push_back({"led-arc",
                 {{"GaugeType", "7"},
                  {"ArcType", "0"},
                  {"Value", "45"},
                  {"Caption", "LED arc"},
                  {"NumberOfBoxes", "7"}}});
    t.push_back({"marks", dial("Marks", {{"GaugeType", "0"},
                                         {"DisplayMarkHighValue", "True"},
                                         {"MarkHighValue", "90"},
                                         {"DisplayMarkLowValue", "True"},
                                         {"MarkLowValue", "20"},
                                         {"ShadowForHighLow", "True"}})});
    t.push_back({"two-scales", dial("Two scales", {{"GaugeType", "0"},
                                                   {"WarningArea", "False"},
                                                   {"Scale2Visible", "True"},
                                                   {"Scale2NumbersVisible", "True"},
                                                   {"Scale2Offset", "-5"},
                                                   {"Scale2StartNumber", "0"},
                                                   {"Scale2EndNumber", "50"},
                                                   {"NeedleType", "3"}})});
    t.push_back({"three-values",
                 {{"GaugeType", "3"},
                  {"Caption", "L1|L2|L3"},
                  {"WarningArea", "True"},
                  {"Clip", "30\t55\t90"},
                  {"NeedleWidth", "4"},
                  {"Scale1NumbersVisible", "False"},
                  {"ValueY", "96"}}});
    t.push_back({"full-circle", dial("Full circle", {{"GaugeType", "0"},
                                                     {"StartDegree", "90"},
                                                     {"EndDegree", "90"},
                                                     {"NeedleType", "8"}})});
    t.push_back({"disabled", dial("Disabled", {{"GaugeType", "0"}, {"Enabled", "False"}})});
    t.push_back({"bevelled", dial("Bevelled", {{"GaugeType", "0"},
                                               {"BevelStyle", "3"},
                                               {"BevelWidth", "90"},
                                               {"BevelHeight", "90"},
                                               {"FaceColor", "16777215"},
                                               {"NeedleType", "2"},
                                               {"DisplayDangerOnTop", "True"}})});
    return t;
}

bool put(com::IDispatch& control, const std::string& name, const std::string& value)
{
    // The method takes the property's name and value, both as strings.
    const com::Variant call[] = {com::Variant(name), com::Variant(value)};
    com::Variant ok;
    // Invoke's own return is not looked at: success is a Bool result that is true, so an empty or
    // non-Bool result counts as failure.
    control.Invoke(gauge::DispQXSetProperty, com::InvokeKind::Method, call, &ok, nullptr);
    return ok.type() == com::VarType::Bool && ok.boolValue();
}

constexpr int kColumns = 6;
constexpr int kLabelHeight = 18;
constexpr int kGap = 8;

} // namespace

const std::vector<Tile>& Tiles()
{
    // Built on the first call and reused by every later one.
    static const std::vector<Tile> tiles = makeTiles();
    return tiles;
}

QImage RenderTile(const Factory& create, const Tile& tile, QString* error)
{
    const com::ComPtr<com::IDispatch> control = create();
    // Without a control, no puts are tried and no image is drawn.
    if (!control) {
        if (error)
            *error = QStringLiteral("the gauge cannot be created");
        return {};
    }
    const auto host = control.as<com::IControl>();
    host->SetExtent(tile.width, tile.height);
    for (const auto& [name, value] : tile.puts) {
        // The first failing put ends the tile, with a message such as "vertical: cannot set Value
        // to 82".
        if (!put(*control.get(), name, value)) {
            if (error)
                *error =
                    QString::fromStdString(tile.name + ": cannot set " + name + " to " + value);
            return {};
        }
    }
    QImage image(tile.width, tile.height, QImage::Format_RGB32);
    // Areas the control does not paint stay white.
    image.fill(Qt::white);
    gdi::PainterDC dc(&image);
    // The control draws at the origin, over the same extent it was given.
    host->Draw(dc, {0, 0, tile.width, tile.height});
    return image;
}

QImage RenderSheet(const Factory& create, QString* error)
{
    const auto& tiles = Tiles();
    // Each cell is 160 + 8 = 168 pixels wide and 160 + 18 + 8 = 186 high: the tile, its label and
    // a gap.
    const int cellW = 160 + kGap;
    const int cellH = 160 + kLabelHeight + kGap;
    // Rounds up: the 28 tiles over 6 columns make (28 + 5) / 6 = 5 rows, so the sheet is 8 + 6 *
    // 168 = 1016 by 8 + 5 * 186 = 938 pixels.
    const int rows = (int(tiles.size()) + kColumns - 1) / kColumns;
    QImage sheet(kGap + kColumns * cellW, kGap + rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QImage tile = RenderTile(create, tiles[i], error);
        // One failing tile discards the whole sheet; RenderTile has already filled the error.
        if (tile.isNull())
            return {};
        // Tile 7 goes to column 1, row 1: x = 8 + 168 = 176 and y = 8 + 186 = 194.
        const int x = kGap + int(i % kColumns) * cellW;
        const int y = kGap + int(i / kColumns) * cellH;
        painter.drawImage(x, y, tile);
        // The label sits just below the tile, as wide as the tile and kLabelHeight high.
        painter.drawText(QRect(x, y + tiles[i].height, tiles[i].width, kLabelHeight),
                         Qt::AlignCenter, QString::fromStdString(tiles[i].name));
    }
    return sheet;
}

} // namespace gallery
