#include "widget/common/double_back_to_close_app_state.h"

bool DoubleBackToCloseAppState::backPressed(bool routeHasLocalHistory)
{
    if (_canLeave)
        return false;
    if (!_noteVisible && !routeHasLocalHistory) {
        _noteVisible = true;
        emit noteVisibleChanged();
        emit showNote();
        return true;
    }
    // Never cleared again: from now on a back press leaves the route.
    _canLeave = true;
    emit canLeaveChanged();
    return false;
}

void DoubleBackToCloseAppState::noteClosed()
{
    if (!_noteVisible)
        return;
    _noteVisible = false;
    emit noteVisibleChanged();
}
