import QtQuick
import Vesk

// Placeholder until this screen is built: replace this file with the screen.
PlaceholderPage {
}
