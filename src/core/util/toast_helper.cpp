/*
 * Builds one fixed toast request and passes it to SnackBarHelper.
 */
#include "core/util/toast_helper.h"

SnackBarRequest ToastHelper::toastRequest()
{
    SnackBarRequest r;
    r.message = QStringLiteral("کپی شد");
    r.durationMs = 2000;
    r.toast = true;
    // Alpha comes first: 0x61 gives black at about 38% opacity.
    r.color = QColor::fromRgba(0x61000000);
    return r;
}

void ToastHelper::showToast() { SnackBarHelper::show(toastRequest()); }
