#include "platform/gdi/syscolors.h"

#include "platform/gdi/painterdc.h"

#include <QGuiApplication>
#include <QPalette>

namespace gdi {

namespace {

struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    ColorRef fallback;
};

// Index -> palette role, with the classic light colour used when there is no palette.
constexpr RoleOf kRoles[] = {
    {QPalette::Active, QPalette::Midlight, rgb(200, 200, 200)},          // scroll bar
    {QPalette::Active, QPalette::Dark, rgb(0, 128, 128)},                // desktop
    {QPalette::Active, QPalette::Highlight, rgb(0, 0, 128)},             // active caption
    {QPalette::Inactive, QPalette::Mid, rgb(128, 128, 128)},             // inactive caption
    {QPalette::Active, QPalette::Window, rgb(192, 192, 192)},            // menu
    {QPalette::Active, QPalette::Base, rgb(255, 255, 255)},              // window
    {QPalette::Active, QPalette::Shadow, rgb(0, 0, 0)},                  // window frame
    {QPalette::Active, QPalette::WindowText, rgb(0, 0, 0)},              // menu text
    {QPalette::Active, QPalette::Text, rgb(0, 0, 0)},                    // window text
    {QPalette::Active, QPalette::HighlightedText, rgb(255, 255, 255)},   // caption text
    {QPalette::Active, QPalette::Window, rgb(192, 192, 192)},            // active border
    {QPalette::Inactive, QPalette::Window, rgb(192, 192, 192)},          // inactive border
    {QPalette::Active, QPalette::Mid, rgb(128, 128, 128)},               // application workspace
    {QPalette::Active, QPalette::Highlight, rgb(0, 0, 128)},             // highlight
    {QPalette::Active, QPalette::HighlightedText, rgb(255, 255, 255)},   // highlight text
    {QPalette::Active, QPalette::Button, rgb(192, 192, 192)},            // button face
    {QPalette::Active, QPalette::Dark, rgb(128, 128, 128)},              // button shadow
    {QPalette::Disabled, QPalette::Text, rgb(128, 128, 128)},            // grey text
    {QPalette::Active, QPalette::ButtonText, rgb(0, 0, 0)},              // button text
    {QPalette::Inactive, QPalette::HighlightedText, rgb(192, 192, 192)}, // inactive caption text
    {QPalette::Active, QPalette::Light, rgb(255, 255, 255)},             // button highlight
    {QPalette::Active, QPalette::Shadow, rgb(0, 0, 0)},                  // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight, rgb(223, 223, 223)},          // 3-D light
    {QPalette::Active, QPalette::ToolTipText, rgb(0, 0, 0)},             // tooltip text
    {QPalette::Active, QPalette::ToolTipBase, rgb(255, 255, 225)},       // tooltip background
};

} // namespace

ColorRef sysColor(int index)
{
    if (index < 0 || index >= int(std::size(kRoles)))
        return 0;
    const RoleOf& r = kRoles[index];
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return r.fallback;
    return fromQColor(QGuiApplication::palette().color(r.group, r.role));
}

ColorRef translateOleColor(OleColor c)
{
    if (isSystemOleColor(c))
        return sysColor(int(c & 0xFFFF));
    return c & 0x00FFFFFFu;
}

int borderWidthMetric()
{
    return 1;
}

} // namespace gdi
