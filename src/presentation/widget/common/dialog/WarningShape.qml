import QtQuick
import Vesk

GlyphShape { glyph: GlyphShape.Warning; color: "#FFFACEA8"; implicitWidth: 20; implicitHeight: 20 }
