/*
 * Answers every text request by key: a lookup handed in through install() is asked first, and a
 * built-in English table steps in when there is none or it returns an empty string. install()
 * stores the lookup on the single instance, then gives the dialogs, snack bars and menu a callback
 * that leads back to text(), so all of them share the same fallback.
 */
#include "widget/_base/shell_texts.h"

#include "core/util/dialog_helper.h"
#include "core/util/snack_bar_helper.h"
#include "widget/_base/dashboard_menu.h"

#include <QHash>
#include <QQmlEngine>

ShellTexts *ShellTexts::instance()
{
    static ShellTexts *s = new ShellTexts();
    return s;
}

ShellTexts *ShellTexts::create(QQmlEngine *, QJSEngine *)
{
    auto *s = instance();
    // The engine would otherwise own the object it gets from create() and could delete it while
    // C++ callers still use instance().
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
}

QString ShellTexts::fallback(const QString &key)
{
    static const QHash<QString, QString> english = {
        {QStringLiteral("ok"), QStringLiteral("OK")},
        {QStringLiteral("close"), QStringLiteral("Close")},
        {QStringLiteral("cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("error"), QStringLiteral("Error")},
        {QStringLiteral("well_done"), QStringLiteral("Well done")},
        {QStringLiteral("attention"), QStringLiteral("Attention")},
        {QStringLiteral("cinema"), QStringLiteral("Cinema")},
        {QStringLiteral("player"), QStringLiteral("Player")},
        {QStringLiteral("dictionary"), QStringLiteral("Dictionary")},
        {QStringLiteral("words"), QStringLiteral("Words")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("info"), QStringLiteral("About")},
        {QStringLiteral("account"), QStringLiteral("Account")},
        {QStringLiteral("error_message_not_found_any_item"), QStringLiteral("Nothing was found")},
        {QStringLiteral("loading"), QStringLiteral("Loading")},
    };
    // An unlisted key comes back as itself, so a missing text shows up as its key and not as a
    // blank.
    return english.value(key, key);
}

QString ShellTexts::text(const QString &key) const
{
    if (_lookup) {
        const QString t = _lookup(key);
        if (!t.isEmpty())
            return t;
    }
    return fallback(key);
}

void ShellTexts::install(Lookup lookup)
{
    instance()->_lookup = std::move(lookup);
    // Captures nothing and goes through instance() on each call, so it uses whichever lookup was
    // stored last.
    auto byKey = [](const char *key) { return instance()->text(QString::fromLatin1(key)); };
    DialogHelper::setTextLookup(byKey);
    SnackBarHelper::setTextLookup(byKey);
    DashboardMenu::setTextLookup(byKey);
    // Emitted last, so that handlers reading texts again already get the new lookup.
    emit instance()->textsChanged();
}
