#pragma once

#include "core/util/snack_bar_helper.h"

class ToastHelper
{
public:
    // The fixed 2-second "copied" note.
    static void showToast();
    static SnackBarRequest toastRequest();
};
