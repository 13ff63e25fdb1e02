/*
 * Builds the plain action pages and picks one by kind. Each constructor hands its base the kind
 * and two warnings, for turning the kind off and on for all events. It then builds its form onto
 * itself, names its controls through setUpControls, and calls initialise last. Broadcast and
 * paging pass both delays, the other delay and shutdown pages pass only the first, and the SNMP
 * and event log pages name no controls. The UPS shutdown page keeps its inputs off in monitor-only
 * sessions.
 */
#include "actions/actionpages.h"

#include "shell/languagetable.h"
#include "shell/sessionstate.h"
#include "ui_broadcastpage.h"
#include "ui_emailpage.h"
#include "ui_executepage.h"
#include "ui_oseventlogpage.h"
#include "ui_osshutdownpage.h"
#include "ui_pagingpage.h"
#include "ui_remoteshutdownpage.h"
#include "ui_snmptrappage.h"
#include "ui_upsshutdownpage.h"

namespace {

using namespace ActionKind;

constexpr int kMessageLength = 80;
constexpr int kFileLength = 256;
// Goes in the length slot of a control entry, where a plain length such as kMessageLength would
// go.
constexpr int kWhole = CDelayActionPage::kWholeReplyText;

// Delay entries for setUpControls. Only broadcast and paging pass kInterval as well; every other
// delay or shutdown page passes kFirstDelay alone.
const CDelayActionPage::Delay kFirstDelay{1200, 1198, 0};
const CDelayActionPage::Delay kInterval{1201, 1199, 1};

// The form object is a local and is dropped on return. The widgets its setupUi creates are
// children of page, so they stay with the page, and later steps reach them through the page.
template <typename Ui> void setUp(QWidget* page)
{
    Ui ui;
    ui.setupUi(page);
}

} // namespace

CBroadcastPage::CBroadcastPage(ActionPageOwner& owner, QWidget* parent)
    : CDelayActionPage(owner, Broadcast,
                       {GW_TEXT("Warning: You are about to turn off broadcasting for all events"),
                        GW_TEXT("Warning: You are about to turn on broadcasting for all events")},
                       parent)
{
    // The form has to be built before setUpControls names its controls, and initialise runs only
    // once both steps are done.
    setUp<Ui::CBroadcastPage>(this);
    setUpControls({kFirstDelay, kInterval}, {});
    initialise();
}

CPagingPage::CPagingPage(ActionPageOwner& owner, QWidget* parent)
    : CDelayActionPage(owner, Paging,
                       {GW_TEXT("Warning: You are about to turn off paging for all events"),
                        GW_TEXT("Warning: You are about to turn on paging for all events")},
                       parent)
{
    setUp<Ui::CPagingPage>(this);
    // Both paging text controls are capped at kMessageLength, which is 80.
    setUpControls({kFirstDelay, kInterval},
                  {{1100, kMessageLength, true}, {1103, kMessageLength, true}});
    initialise();
}

CExecutePage::CExecutePage(ActionPageOwner& owner, QWidget* parent)
    : CDelayActionPage(
          owner, Execute,
          {GW_TEXT("Warning: You are about to turn off execution of commands for all events"),
           GW_TEXT("Warning: You are about to turn on execution of commands for all events")},
          parent)
{
    setUp<Ui::CExecutePage>(this);
    // Execute's first control is capped at kFileLength, which is 256. Its second takes kWhole
    // instead of a length.
    setUpControls({kFirstDelay}, {{1204, kFileLength}, {1205, kWhole}});
    initialise();
}

CEmailPage::CEmailPage(ActionPageOwner& owner, QWidget* parent)
    : CDelayActionPage(owner, Email,
                       {GW_TEXT("Warning: You are about to turn off email for all events"),
                        GW_TEXT("Warning: You are about to turn on email for all events")},
                       parent)
{
    setUp<Ui::CEmailPage>(this);
    // The recipient (hidden) goes back as the last reply gave it.
    setUpControls({kFirstDelay}, {{1145, kWhole}, {1100, kWhole}, {1103, kWhole}});
    initialise();
}

COSShutdownPage::COSShutdownPage(ActionPageOwner& owner, QWidget* parent)
    : CShutdownActionPage(
          owner, OsShutdown,
          {GW_TEXT("Warning: You are about to turn off operating system shutdowns for all events"),
           GW_TEXT("Warning: You are about to turn on operating system shutdowns for all events")},
          parent)
{
    setUp<Ui::COSShutdownPage>(this);
    setUpControls({kFirstDelay}, {});
    initialise();
}

CUPSShutdownPage::CUPSShutdownPage(ActionPageOwner& owner, QWidget* parent)
    : CShutdownActionPage(
          owner, UpsShutdown,
          {GW_TEXT("Warning: You are about to turn off UPS shutdowns for all events"),
           GW_TEXT("Warning: You are about to turn on UPS shutdowns for all events")},
          parent)
{
    setUp<Ui::CUPSShutdownPage>(this);
    setUpControls({kFirstDelay}, {});
    initialise();
}

// A monitor-only session turns every request into false. For example, on true with monitorOnly set
// reaches the base as false.
void CUPSShutdownPage::EnableInputs(bool on)
{
    CShutdownActionPage::EnableInputs(on && !session().monitorOnly);
}

void CUPSShutdownPage::EnableEventPart(bool on)
{
    // Also when another console's change of the event's flags refreshes the boxes.
    CShutdownActionPage::EnableEventPart(on && !session().monitorOnly);
}

CRemoteShutdownPage::CRemoteShutdownPage(ActionPageOwner& owner, QWidget* parent)
    : CShutdownActionPage(
          owner, RemoteShutdown,
          {GW_TEXT("Warning: You are about to turn off remote shutdowns for all events"),
           GW_TEXT("Warning: You are about to turn on remote shutdowns for all events")},
          parent)
{
    setUp<Ui::CRemoteShutdownPage>(this);
    setUpControls({kFirstDelay}, {});
    initialise();
}

// Derives straight from CActionPage, so it has no delays and no setUpControls step.
CSnmpTrapPage::CSnmpTrapPage(ActionPageOwner& owner, QWidget* parent)
    : CActionPage(owner, Snmp,
                  {GW_TEXT("Warning: You are about to turn off SNMP Traps for all events"),
                   GW_TEXT("Warning: You are about to turn on SNMP Traps for all events")},
                  parent)
{
    setUp<Ui::CSnmpTrapPage>(this);
    initialise();
}

COSEventLogPage::COSEventLogPage(ActionPageOwner& owner, QWidget* parent)
    : CActionPage(
          owner, OsEventLog,
          {GW_TEXT("Warning: You are about to turn off operating system event logging for all "
                   "events"),
           GW_TEXT("Warning: You are about to turn on operating system event logging for all "
                   "events")},
          parent)
{
    setUp<Ui::COSEventLogPage>(this);
    initialise();
}

// Any kind not listed gets nullptr, and so does a mask holding several bits. The outlet kind also
// lands here, because the event manager builds that page itself. Callers must check the result
// before use.
std::unique_ptr<CActionPage> createActionPage(quint32 kind, ActionPageOwner& owner, QWidget* parent)
{
    switch (kind) {
    case Broadcast:
        return std::make_unique<CBroadcastPage>(owner, parent);
    case Paging:
        return std::make_unique<CPagingPage>(owner, parent);
    case Execute:
        return std::make_unique<CExecutePage>(owner, parent);
    case Email:
        return std::make_unique<CEmailPage>(owner, parent);
    case OsShutdown:
        return std::make_unique<COSShutdownPage>(owner, parent);
    case UpsShutdown:
        return std::make_unique<CUPSShutdownPage>(owner, parent);
    case RemoteShutdown:
        return std::make_unique<CRemoteShutdownPage>(owner, parent);
    case Snmp:
        return std::make_unique<CSnmpTrapPage>(owner, parent);
    case OsEventLog:
        return std::make_unique<COSEventLogPage>(owner, parent);
    default:
        return nullptr;
    }
}
