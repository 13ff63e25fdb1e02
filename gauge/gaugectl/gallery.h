#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The sheet of sample gauges: every gauge type, needle type and arc type, zones, marks,
// several values in one control, the LED variants and a disabled control.
namespace gallery {

struct Tile {
    std::string name;                                      // also the golden image's name
    std::vector<std::pair<std::string, std::string>> puts; // in order, by property name
    int width = 160;
    int height = 160;
};

const std::vector<Tile>& Tiles();

// A new gauge control, as the caller creates it.
using Factory = std::function<com::ComPtr<com::IDispatch>()>;

// One tile's gauge on white; a null image when the control refuses a property.
QImage RenderTile(const Factory& create, const Tile& tile, QString* error = nullptr);
// All tiles in a grid with their names below them.
QImage RenderSheet(const Factory& create, QString* error = nullptr);

} // namespace gallery
