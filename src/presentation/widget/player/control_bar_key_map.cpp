/*
 * Turns key presses into player commands for the control bar. handleKey() asks actionFor() for the
 * action, settles the full-screen ones by signal, and sends the rest to the player. Its return
 * value tells the caller whether the key was consumed. The full-screen flag is only read here
 * while handling a key; it changes through setFullScreen().
 */
#include "widget/player/control_bar_key_map.h"

#include "widget/player/latin_key.h"

#include <algorithm>

void ControlBarKeyMap::setPlayer(MpvPlayer *player)
{
    if (_player == player)
        return;
    _player = player;
    emit playerChanged();
}

void ControlBarKeyMap::setFullScreen(bool value)
{
    if (_fullScreen == value)
        return;
    _fullScreen = value;
    emit fullScreenChanged();
}

ControlBarKeyMap::Action ControlBarKeyMap::actionFor(int key, int modifiers, quint32 nativeScanCode)
{
    // The keypad modifier is not in this mask, so a key carrying it still matches.
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::None;
    // Under a non-Latin layout, key 0x062A with scan code 44 becomes Key_J and so gives
    // SeekBack10.
    switch (player_keys::latinKeyOf(key, nativeScanCode)) {
    case Qt::Key_MediaPlay: return Action::Play;
    case Qt::Key_MediaPause: return Action::Pause;
    case Qt::Key_MediaTogglePlayPause: return Action::PlayOrPause;
    case Qt::Key_MediaNext: return Action::Next;
    case Qt::Key_MediaPrevious: return Action::Previous;
    case Qt::Key_Space: return Action::PlayOrPause;
    case Qt::Key_J: return Action::SeekBack10;
    case Qt::Key_I: return Action::SeekForward10;
    case Qt::Key_Left: return Action::SeekBack2;
    case Qt::Key_Right: return Action::SeekForward2;
    case Qt::Key_Up: return Action::VolumeUp;
    case Qt::Key_Down: return Action::VolumeDown;
    case Qt::Key_F: return Action::ToggleFullScreen;
    case Qt::Key_Escape: return Action::LeaveFullScreen;
    default: return Action::None;
    }
}

bool ControlBarKeyMap::handleKey(int key, int modifiers, quint32 nativeScanCode)
{
    const Action action = actionFor(key, modifiers, nativeScanCode);
    switch (action) {
    case Action::None:
        return false;
    case Action::ToggleFullScreen:
        emit toggleFullScreenRequested();
        return true;
    case Action::LeaveFullScreen:
        // Outside full screen Escape is reported as unused, so the caller can give it another
        // meaning.
        if (!_fullScreen)
            return false;
        emit toggleFullScreenRequested();
        return true;
    default:
        break;
    }
    MpvPlayer *p = _player;
    // A mapped key counts as used even with no player, so it does not fall through to the caller.
    if (!p)
        return true;
    switch (action) {
    case Action::Play: p->play(); break;
    case Action::Pause: p->pause(); break;
    case Action::PlayOrPause: p->playOrPause(); break;
    case Action::Next: p->next(); break;
    case Action::Previous: p->previous(); break;
    // Not clamped here: the player keeps the position inside the film.
    case Action::SeekBack10: p->seekTo(p->position() - 10000); break;
    case Action::SeekForward10: p->seekTo(p->position() + 10000); break;
    case Action::SeekBack2: p->seekTo(p->position() - 2000); break;
    case Action::SeekForward2: p->seekTo(p->position() + 2000); break;
    // Clamping keeps the 5-point steps within 0..100: from 98 the volume goes to 100, not 103.
    case Action::VolumeUp: p->setVolume(std::min(100.0, p->volume() + 5)); break;
    case Action::VolumeDown: p->setVolume(std::max(0.0, p->volume() - 5)); break;
    default: break;
    }
    return true;
}
