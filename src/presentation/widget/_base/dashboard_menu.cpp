#include "widget/_base/dashboard_menu.h"

#include "core/authorize/permission_provider.h"
#include "core/util/localization.h"
#include "core/util/log.h"
#include "presentation/resource/strings.h"

namespace {

const QList<DashboardMenu::Entry> &menuEntries()
{
    // Material Icons code points: the bold form is the filled glyph; an outline
    // form of "" means the bold glyph drawn as an outline.
    static const QList<DashboardMenu::Entry> e = {
        {"cinema", QStringLiteral("/cinema"), QString(), QStringLiteral("\ue02c")},
        {"player", QStringLiteral("/videoPlay"), QStringLiteral("\ue039"), QStringLiteral("\ue038")},
        {"dictionary", QStringLiteral("/dicionary"), QString(), QStringLiteral("\uea19")},
        {"words", QStringLiteral("/leitner"), QString(), QStringLiteral("\ue41d")},
        {"settings", QStringLiteral("/setting"), QString(), QStringLiteral("\ue8b8")},
        {"info", QStringLiteral("/aboutUs"), QStringLiteral("\ue88f"), QStringLiteral("\ue88e")},
        {"account", QStringLiteral("/account"), QStringLiteral("\ue7ff"), QStringLiteral("\ue7fd")},
    };
    return e;
}

DashboardMenu::Authorizer g_authorizer;

} // namespace

DashboardMenu::DashboardMenu(QObject *parent) : QObject(parent)
{
    // The labels follow the locale (the start-up screen switches to Persian).
    connect(&Localization::instance(), &Localization::localeChanged, this, &DashboardMenu::entriesChanged);
}

void DashboardMenu::setAuthorizer(Authorizer authorizer) { g_authorizer = std::move(authorizer); }

void DashboardMenu::setLocation(const QString &location)
{
    if (_location == location)
        return;
    _location = location;
    Log::i(QStringLiteral("currentPath : ") + location);
    emit locationChanged();
    emit entriesChanged();
}

bool DashboardMenu::isActive(int index, const QString &loc)
{
    // The location may carry a query; the entries compare its path.
    const QString path = loc.section(QLatin1Char('?'), 0, 0);
    switch (index) {
    case 0: return path.startsWith(QLatin1String("/cinema"));
    case 1: return path == QLatin1String("/videoPlay");
    case 2: return path == QLatin1String("/dicionary");
    case 3: return path.startsWith(QLatin1String("/leitner"));
    case 4: return path == QLatin1String("/setting");
    case 5: return path == QLatin1String("/aboutUs");
    case 6:
        return path == QLatin1String("/account") || path.startsWith(QLatin1String("/auth"))
            || path == QLatin1String("/presenter");
    default: return false;
    }
}

bool DashboardMenu::isShown(const QString &target, const QString &loc)
{
    return loc.section(QLatin1Char('?'), 0, 0) == target;
}

QString DashboardMenu::openMode(const QString &loc)
{
    return loc == QLatin1String("/cinema") ? QStringLiteral("push") : QStringLiteral("replace");
}

QVariantList DashboardMenu::entries() const
{
    QVariantList out;
    const auto &all = menuEntries();
    for (int i = 0; i < all.size(); ++i) {
        const auto &e = all[i];
        out.append(QVariantMap{{QStringLiteral("label"), Strings::get(e.labelKey)},
                               {QStringLiteral("active"), isActive(i, _location)},
                               {QStringLiteral("target"), e.target},
                               {QStringLiteral("outlineIcon"), e.outlineIcon},
                               {QStringLiteral("boldIcon"), e.boldIcon}});
    }
    return out;
}

void DashboardMenu::tap(int index)
{
    const auto &all = menuEntries();
    if (index < 0 || index >= all.size())
        return;
    // Compared with the location the menu was built for, as the entries were.
    const QString location = _location;
    const QString mode = openMode(location);
    if (index == 0) {
        emit navigate(QStringLiteral("go"), QStringLiteral("/cinema"));
        return;
    }
    // The page already shown is kept as it is: swapping it for a fresh copy of
    // itself would drop what the learner has open there (a film, its subtitles).
    auto open = [this, mode, location](const QString &target) {
        if (mode == QLatin1String("replace") && isShown(target, location))
            return;
        emit navigate(mode, target);
    };
    if (index != 6) {
        open(all[index].target);
        return;
    }
    QFuture<bool> answer = g_authorizer ? g_authorizer() : QtFuture::makeReadyFuture(false);
    answer.then(this, [open](QFuture<bool> done) {
        bool authorized = false;
        try {
            done.waitForFinished(); // rethrows a failed check
            authorized = !done.isCanceled() && done.resultCount() > 0 && done.result();
        } catch (const StoredSignInUnreadable &) {
            // The sign-in is kept: the account page says the store could not be read.
            authorized = true;
        } catch (...) {
        }
        if (authorized)
            Log::d(QStringLiteral("isAuthorized"));
        open(authorized ? QStringLiteral("/account") : QStringLiteral("/auth"));
    });
}
