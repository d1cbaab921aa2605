#pragma once

#include "presentation/resource/app_icons.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The icon table as the QML singleton "Icons": VeskIcon draws a code point with
// Icons.glyph(code) in Icons.family(code).
class IconsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON
    // The family of the glyphs written out as they stand.
    Q_PROPERTY(QString filledFamily READ filledFamily CONSTANT)

public:
    using QObject::QObject;

    QString filledFamily() const { return AppIcons::filledFamily(); }
    Q_INVOKABLE QString glyph(int code) const { return AppIcons::glyphText(code); }
    Q_INVOKABLE QString family(int code) const { return AppIcons::family(code); }
};
