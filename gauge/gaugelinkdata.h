#pragma once

#include "drawtool/linkdata.h"

// The gauge's control data block: values are re-laid out by the gauge itself, and its
// templates are those of the "QXGauge" type.
class CGaugeLinkData : public CLinkData {
public:
    using CLinkData::CLinkData;
    CDString ReturnTemplateSubType() const override { return "QXGauge"; }
    // count values of 0 in one column, keeping the first values that existed before;
    // false (the error event fired) when they cannot be allocated.
    bool ResizeValues(int count);
};
