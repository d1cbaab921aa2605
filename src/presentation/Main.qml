import QtQuick
import QtQuick.Window

Window {
    width: 900
    height: 680
    visible: true
    color: "#1A1C18"
    title: "V E S K Player"
}
