#pragma once

#include "actions/actionpage.h"

#include <memory>

// The plain action pages, one per kind; each sets up its dialog and names its controls.
class CBroadcastPage : public CDelayActionPage {
    Q_OBJECT
public:
    CBroadcastPage(ActionPageOwner& owner, QWidget* parent);
};

class CPagingPage : public CDelayActionPage {
    Q_OBJECT
public:
    CPagingPage(ActionPageOwner& owner, QWidget* parent);
};

class CExecutePage : public CDelayActionPage {
    Q_OBJECT
public:
    CExecutePage(ActionPageOwner& owner, QWidget* parent);
};

class CEmailPage : public CDelayActionPage {
    Q_OBJECT
public:
    CEmailPage(ActionPageOwner& owner, QWidget* parent);
};

class COSShutdownPage : public CShutdownActionPage {
    Q_OBJECT
public:
    COSShutdownPage(ActionPageOwner& owner, QWidget* parent);
};

class CUPSShutdownPage : public CShutdownActionPage {
    Q_OBJECT
public:
    CUPSShutdownPage(ActionPageOwner& owner, QWidget* parent);
    // A console that may only watch never changes the UPS shutdown.
    void EnableInputs(bool on) override;
    void EnableEventPart(bool on) override;
};

class CRemoteShutdownPage : public CShutdownActionPage {
    Q_OBJECT
public:
    CRemoteShutdownPage(ActionPageOwner& owner, QWidget* parent);
};

class CSnmpTrapPage : public CActionPage {
    Q_OBJECT
public:
    CSnmpTrapPage(ActionPageOwner& owner, QWidget* parent);
};

class COSEventLogPage : public CActionPage {
    Q_OBJECT
public:
    COSEventLogPage(ActionPageOwner& owner, QWidget* parent);
};

// The page of a kind (the outlet page excepted), initialised and asking for its data.
std::unique_ptr<CActionPage> createActionPage(quint32 kind, ActionPageOwner& owner,
                                              QWidget* parent);
