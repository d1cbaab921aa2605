/*
 * Passes on the shared Localization's locale and text direction without caching them, and ties its
 * localeChanged to changed.
 */
#include "presentation/resource/qml/strings_qml.h"

#include "core/util/localization.h"

StringsQml::StringsQml(QObject *parent) : QObject(parent)
{
    connect(&Localization::instance(), &Localization::localeChanged, this, &StringsQml::changed);
}

QString StringsQml::locale() const { return Localization::instance().currentLocale(); }

bool StringsQml::isRtl() const { return Localization::instance().isRtl(); }
