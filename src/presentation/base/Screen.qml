import QtQuick
import Vesk

// Base of every full screen (see ScreenState): sized by its navigator, with
// its route, its view model and its title.
ScreenState {
    id: screen
    readonly property string title: route.title !== undefined ? route.title : ""
    focus: true
}
