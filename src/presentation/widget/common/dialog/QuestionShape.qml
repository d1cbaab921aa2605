import QtQuick
import Vesk

GlyphShape { glyph: GlyphShape.Question; implicitWidth: 20; implicitHeight: 20 }
