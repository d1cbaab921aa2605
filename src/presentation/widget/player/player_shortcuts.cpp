/*
 * Turns a key press into a player action and carries it out. handleKey() asks actionFor(), which
 * depends on its arguments alone, and then works in two passes: the first settles the actions that
 * end in a signal or can be refused, the second calls the player. The result tells the caller
 * whether the key was used up.
 */
#include "player_shortcuts.h"

#include "widget/player/latin_key.h"

#include <algorithm>

void PlayerShortcuts::setPlayer(MpvPlayer *player)
{
    if (_player == player)
        return;
    _player = player;
    emit playerChanged();
}

void PlayerShortcuts::setFullScreen(bool value)
{
    if (_fullScreen == value)
        return;
    _fullScreen = value;
    emit fullScreenChanged();
}

PlayerShortcuts::Action PlayerShortcuts::actionFor(int key, int modifiers, quint32 nativeScanCode)
{
    // Other modifier bits, such as the keypad's, are masked out, so a key carrying only those
    // still counts as plain.
    const int mods = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int k = player_keys::latinKeyOf(key, nativeScanCode);
    // An exact match: Ctrl+Shift+[ fails it and the plain-key test below, and gives None.
    if (mods == Qt::ControlModifier) {
        if (k == Qt::Key_BracketLeft)
            return Action::NativeDelayDown;
        if (k == Qt::Key_BracketRight)
            return Action::NativeDelayUp;
        return Action::None;
    }
    if (mods != 0)
        return Action::None;
    switch (k) {
    case Qt::Key_MediaPlay: return Action::Play;
    case Qt::Key_MediaPause: return Action::Pause;
    case Qt::Key_MediaTogglePlayPause: return Action::PlayOrPause;
    case Qt::Key_MediaNext: return Action::Next;
    case Qt::Key_MediaPrevious: return Action::Previous;
    case Qt::Key_Space: return Action::PlayOrPause;
    case Qt::Key_J: return Action::SeekBack10;
    case Qt::Key_I: return Action::SeekForward10;
    case Qt::Key_Left: return Action::SeekBack7;
    case Qt::Key_Right: return Action::SeekForward7;
    case Qt::Key_Up: return Action::VolumeUp;
    case Qt::Key_Down: return Action::VolumeDown;
    case Qt::Key_Escape: return Action::LeaveFullScreen;
    case Qt::Key_BracketLeft: return Action::EnglishDelayDown;
    case Qt::Key_BracketRight: return Action::EnglishDelayUp;
    default: return Action::None;
    }
}

bool PlayerShortcuts::handleKey(int key, int modifiers, quint32 nativeScanCode, bool autoRepeat)
{
    Q_UNUSED(autoRepeat) // every combination accepts repeats
    const Action action = actionFor(key, modifiers, nativeScanCode);
    MpvPlayer *p = _player;
    // These actions need no player. Returning false for a disabled delay key or for Escape outside
    // full screen leaves the key to others.
    switch (action) {
    case Action::None:
        return false;
    case Action::LeaveFullScreen:
        // Outside full screen Escape is left to the page (it goes back).
        if (!_fullScreen)
            return false;
        emit leaveFullScreenRequested();
        return true;
    case Action::EnglishDelayDown:
    case Action::EnglishDelayUp:
        if (!_englishDelayEnabled)
            return false;
        emit englishSubtitleDelay(action == Action::EnglishDelayUp);
        return true;
    case Action::NativeDelayDown:
    case Action::NativeDelayUp:
        if (!_nativeDelayEnabled)
            return false;
        emit nativeSubtitleDelay(action == Action::NativeDelayUp);
        return true;
    default:
        break;
    }
    // Without a player a mapped key still counts as used, though nothing is run.
    if (!p)
        return true;
    switch (action) {
    case Action::Play: p->play(); break;
    case Action::Pause: p->pause(); break;
    case Action::PlayOrPause: p->playOrPause(); break;
    case Action::Next: p->next(); break;
    case Action::Previous: p->previous(); break;
    // Seek targets are passed on unclamped: from position 4000 this asks for 4000 - 10000 = -6000,
    // so limits are up to seekTo().
    case Action::SeekBack10: p->seekTo(p->position() - 10000); break;
    case Action::SeekForward10: p->seekTo(p->position() + 10000); break;
    case Action::SeekBack7: p->seekTo(p->position() - 7000); break;
    case Action::SeekForward7: p->seekTo(p->position() + 7000); break;
    // Steps of 5 are held within 0 to 100: 98 goes to 100 here, and 3 goes to 0 below.
    case Action::VolumeUp: p->setVolume(std::min(100.0, p->volume() + 5)); break;
    case Action::VolumeDown: p->setVolume(std::max(0.0, p->volume() - 5)); break;
    default: break;
    }
    return true;
}
