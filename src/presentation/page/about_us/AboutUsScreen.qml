import QtQuick
import Vesk

// The about screen: the contact card, with the version once the package
// information has been read.
Screen {
    id: screen
    objectName: "aboutUsScreen"
    viewModelType: "AboutUsViewModel"

    readonly property var record: viewModel ? viewModel.state : null

    onViewModelChanged: if (viewModel) Qt.callLater(function() { if (screen.viewModel) screen.viewModel.start() })

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.about_app
        loading: screen.record ? screen.record.isLoading : false
        scrollable: true
        ContactUs {
            width: parent.width
            viewModel: screen.viewModel
            versionText: screen.record ? screen.record.versionText : ""
            buildText: screen.record ? screen.record.buildText : ""
        }
    }
}
