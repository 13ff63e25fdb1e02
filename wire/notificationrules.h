#pragma once

// What the console and the engine agree on about the notification settings of 1300-1352
// and 1110-1122: the limits both check and the defaults both show. Header only.
namespace wire::notify {

// Mail server, "To" and "From" addresses, SNMP destinations and communities.
constexpr int kMaxText = 80;
constexpr const char* kDefaultFrom = "Gridwarden UPS Monitor";

constexpr int kTrapEntries = 4;
constexpr const char* kDefaultCommunity = "public";
constexpr const char* kDefaultTrapPort = "162";

// Paging recipients: a name, a pager number of digits, a PIN of digits and two delays.
constexpr int kMaxRecipientName = 40;
constexpr int kMinPager = 7;
constexpr int kMaxPager = 50;
constexpr int kMaxPin = 7;
constexpr int kMinDelay = 1; // seconds
constexpr int kMaxDelay = 30;

} // namespace wire::notify
