import QtQuick
import Vesk

GlyphShape { glyph: GlyphShape.Info; color: "#FF9DE0F6"; implicitWidth: 20; implicitHeight: 20 }
