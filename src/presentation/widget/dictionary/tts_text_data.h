#pragma once

#include "presentation/base/state_data.h"

#include <QMetaType>

// The record of a speakable text: the two base flags only, both false. Two
// records are equal when their loading flags are.
struct TtsTextData : StateData
{
    Q_GADGET
public:
    bool operator==(const TtsTextData &o) const { return isLoading == o.isLoading; }
};

Q_DECLARE_METATYPE(TtsTextData)
