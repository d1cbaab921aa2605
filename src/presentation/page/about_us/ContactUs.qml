import QtQuick
import QtQuick.Controls
import Vesk

// The about card: logo, name, version and build once known, and the contact buttons.
Column {
    id: card
    property var viewModel: null
    property string versionText: ""
    property string buildText: ""

    spacing: 0
    width: parent ? parent.width : 400

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 180
        height: 180
        radius: 60
        color: AppTheme.surface
        Image {
            anchors.centerIn: parent
            width: 140
            height: 140
            source: AssetUrl.of("assets/images/logo/logo_v1.svg")
            sourceSize: Qt.size(140, 140)
            fillMode: Image.PreserveAspectFit
        }
    }
    Text {
        objectName: "aboutAppName"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "V E S K Player"
        color: AppTheme.onBackground
        font.pixelSize: 20
        font.weight: 700
        font.family: AppTheme.logoFont
    }
    Text {
        objectName: "aboutVersion"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: card.versionText !== ""
        text: card.versionText
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 20
        font.weight: 700
        font.letterSpacing: 2
    }
    Text {
        objectName: "aboutBuild"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: card.buildText !== ""
        text: card.buildText
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 13
    }
    Item { width: 1; height: 10 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 100
        height: 2
        color: "#80CBC4"
    }
    Item { width: 1; height: 10 }

    ContactUsButtton {
        objectName: "contactOnlineChat"
        label: Strings.online_chat; icon: "\ue0b7"; backgroundColor: "purple"; textColor: "white"
        action: function() { card.viewModel.open(AboutUsViewModel.SupportPage) }
    }
    ContactUsButtton {
        objectName: "contactTelegramChannel"
        label: Strings.telegram_channel; icon: "\ue163"; backgroundColor: "blue"; textColor: "white"
        subText: card.viewModel ? card.viewModel.telegramChannelText : ""
        action: function() { card.viewModel.open(AboutUsViewModel.TelegramChannel) }
    }
    ContactUsButtton {
        objectName: "contactTelegramGroup"
        label: Strings.telegram_group; icon: "\ue7ef"; backgroundColor: "#673AB7"; textColor: "white"
        subText: card.viewModel ? card.viewModel.telegramGroupText : ""
        action: function() { card.viewModel.open(AboutUsViewModel.TelegramGroup) }
    }
    ContactUsButtton {
        objectName: "contactInstagram"
        label: Strings.instagram; icon: "\ue3b0"; backgroundColor: "red"; textColor: "black"
        subText: card.viewModel ? card.viewModel.instagramText : ""
        action: function() { card.viewModel.open(AboutUsViewModel.Instagram) }
    }
    ContactUsButtton {
        objectName: "contactWebsite"
        label: Strings.website; icon: "\ue894"; backgroundColor: "orange"; textColor: "black"
        subText: card.viewModel ? card.viewModel.websiteText : ""
        action: function() { card.viewModel.open(AboutUsViewModel.Website) }
    }
    ContactUsButtton {
        objectName: "contactEmail"
        label: Strings.email; icon: "\ue0be"; backgroundColor: "lime"; textColor: "black"
        subText: card.viewModel ? card.viewModel.emailText : ""
        action: function() { card.viewModel.open(AboutUsViewModel.Email) }
    }
}
