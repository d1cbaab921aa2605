import QtQuick

Item {
    PlayerBackgroundLogo {
        anchors.centerIn: parent
    }
}
