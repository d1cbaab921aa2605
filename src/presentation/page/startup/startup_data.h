#pragma once

#include "presentation/base/state_data.h"

#include <QtQml/qqmlregistration.h>

// The start-up screen's record. `isEmpty` is always false. `importProgress` is
// the dictionary import's progress in percent while it runs, -1 otherwise.
struct StartupData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(startupData)
    Q_PROPERTY(int importProgress MEMBER importProgress)
public:
    int importProgress = -1;
    bool operator==(const StartupData &o) const { return importProgress == o.importProgress && sameFlags(o); }
};
