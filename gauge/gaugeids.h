/*
 * Fixed identifiers of the gauge component: the GUIDs of its class, dispatch and event interfaces
 * and saved objects, its registration names, the saved stream's version stamp, and the dispatch
 * ids of its methods and events. The negative ids follow the standard OLE stock dispatch ids for
 * common properties, methods and events.
 */
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

// The gauge component's identity and the dispatch identifiers of its members that are
// not persisted properties.
namespace gauge {

// Each GUID is parsed once during static initialisation, before any code that reads it runs.
inline const com::Guid kClsid = *com::Guid::parse("{6D2F4A80-3B17-11D4-8C55-00A0C91E7B30}");
inline const com::Guid kDispatchIid = *com::Guid::parse("{6D2F4A81-3B17-11D4-8C55-00A0C91E7B30}");
inline const com::Guid kEventsIid = *com::Guid::parse("{6D2F4A82-3B17-11D4-8C55-00A0C91E7B30}");
// The standard font object, whose saved form follows its class identifier in the stream.
inline const com::Guid kFontClsid = *com::Guid::parse("{0BE35203-8F91-11CE-9DE3-00AA004BB851}");
// Our picture object: its saved form is a byte count and a PNG image.
inline const com::Guid kPictureClsid = *com::Guid::parse("{47570100-0000-4000-8000-00000000C0DE}");
inline constexpr const char* kProgId = "QXTools.GaugeCtrl.1";
inline constexpr const char* kClassName = "QXGauge Control";
inline constexpr std::uint32_t kStreamVersion = 0x00010004;

// The values are fixed numbers rather than a sequence. Reordering entries changes nothing, but
// changing a value changes the id callers invoke.
enum DispIds : com::DispId {
    DispTemplateApplyZBHid = 95,
    DispValue = 174,
    DispNumberOfDataValues = 158,
    DispResetMark = 197,
    DispDoPoke = 198,
    DispDoRequest = 199,
    DispTIR = 200,
    DispLinkPoke = 201,
    DispLinkRequest = 202,
    DispSetMarkHighValue = 203,
    DispGetMarkHighValue = 204,
    DispSetMarkLowValue = 205,
    DispGetMarkLowValue = 206,
    DispApplyTemplate = 207,
    DispApplyTemplateCondition = 208,
    DispGetNextPropertyName = 209,
    DispGetNextPropertyValue = 210,
    DispSaveToTemplate = 211,
    DispQXSetProperty = 212,
    DispInWhichZone = 213,
    DispDataValue = 214,
    DispBackColor = -501,
    DispBorderStyle = -504,
    DispFont = -512,
    DispEnabled = -514,
    DispCaption = -518,
    DispAboutBox = -552,
};

// Ids 1 to 20 are the gauge's own events; the negative ones are the stock Click, DblClick, key and
// mouse event ids.
enum EventIds : com::DispId {
    EvStartMove = 1,
    EvEndMove = 2,
    EvEnteringDangerZone = 3,
    EvEnteringCautionZone = 4,
    EvLeavingDangerZone = 5,
    EvLeavingCautionZone = 6,
    EvChange = 7,
    EvMarkHighHit = 8,
    EvMarkLowHit = 9,
    EvLinkOutOfMemory = 10,
    EvLinkUnableToConnectToServer = 11,
    EvLinkServerDisconnected = 12,
    EvLinkItemNotSupported = 13,
    EvLinkItemSupported = 14,
    EvPokeCompleted = 15,
    EvRequestCompleted = 16,
    EvLinkError = 17,
    EvLinkNotify = 18,
    EvEnteringOkZone = 19,
    EvLeavingOkZone = 20,
    EvClick = -600,
    EvDblClick = -601,
    EvKeyDown = -602,
    EvKeyPress = -603,
    EvKeyUp = -604,
    EvMouseDown = -605,
    EvMouseMove = -606,
    EvMouseUp = -607,
};

// Error texts for out-of-range indexes given to the data and mark accessors.
inline constexpr const char* kInvalidDataIndex = "Invalid Index for Data Value";
inline constexpr const char* kInvalidMarkIndex = "Invalid Index for Mark Value";

} // namespace gauge
