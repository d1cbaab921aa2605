import QtQuick
import Vesk

// "/auth" shows nothing: after its first frame it replaces itself with the
// login page, handing on its record. Below one of its pages (a sub-page
// opened directly) it stays where it is.
Screen {
    id: screen
    viewModelType: "AuthViewModel"

    Component.onCompleted: {
        console.log("context.locale.languageCode : " + Strings.locale.split("_")[0])
        Qt.callLater(function() { if (screen.viewModel && screen.isTopmost) screen.viewModel.openPage("auth_login") })
    }
}
