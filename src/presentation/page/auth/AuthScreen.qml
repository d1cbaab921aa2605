import QtQuick
import Vesk

// "/auth" shows nothing: after its first frame it opens the login page over
// itself, handing on its record, so that the flow's pages stand on it. Below one
// of its pages (a sub-page opened directly) it stays where it is.
Screen {
    id: screen
    viewModelType: "AuthViewModel"

    // Uncovered, it is either the flow's end, which asks for "/auth" again so the route
    // guard can send a signed-in learner on to the account, or a back from the flow's page:
    // that goes on back past this empty page, or opens the login again when nothing is under it.
    onUncovered: Qt.callLater(function() {
        const router = GlobalProvider.router
        if (!screen || !screen.isTopmost || router.navigating)
            return
        if (router.canPop())
            router.pop()
        else if (screen.viewModel)
            screen.viewModel.openPage("auth_login")
    })

    Component.onCompleted: {
        console.log("context.locale.languageCode : " + Strings.locale.split("_")[0])
        Qt.callLater(function() { if (screen.viewModel && screen.isTopmost) screen.viewModel.openPage("auth_login") })
    }
}
