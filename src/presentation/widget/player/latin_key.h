#pragma once

#include <QtGlobal>

// The player's letter keys by their physical place: with another script's
// layout (Persian) a key sends that script's letter, so the X11 key code
// (evdev + 8) tells which Latin key it is.
namespace player_keys {

inline int latinKeyOf(int key, quint32 nativeScanCode)
{
    // A letter of another script: a Qt key below the special-key range.
    if (key <= 0xFF || key >= Qt::Key_Escape)
        return key;
    switch (nativeScanCode) {
    case 31: return Qt::Key_I;
    case 34: return Qt::Key_BracketLeft;
    case 35: return Qt::Key_BracketRight;
    case 41: return Qt::Key_F;
    case 44: return Qt::Key_J;
    default: return key;
    }
}

} // namespace player_keys
