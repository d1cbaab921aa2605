#include "core/navigation/app_link_source.h"

AppLinkSource &AppLinkSource::instance()
{
    static AppLinkSource *source = new AppLinkSource();
    return *source;
}
