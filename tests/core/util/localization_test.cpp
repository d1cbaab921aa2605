/*
 * Tests loading and switching translations, and the string table built on them. The loading tests
 * make their own Localization, init it with a folder, an optional saved locale and a save
 * callback, wait for the future, then look at the locale, texts, signals and saves. The last test
 * uses the shared instance, because Strings read through it, and so has to put English back.
 * Failures travel inside the futures, so waiting and checking for an error are two separate steps.
 */
#include "core/util/error_text.h"
#include "core/util/localization.h"
#include "presentation/resource/strings.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Points at the real translation files in the source tree, so changing their texts can fail these
// tests. VESK_SOURCE_DIR must be a string literal for the two parts to join.
const QString kTranslations = QStringLiteral(VESK_SOURCE_DIR "/assets/translations");

QFuture<void> doneFuture()
{
    // finish() has to come before the promise goes out of scope: a QPromise destroyed unfinished
    // cancels its future.
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

// Records what the facility asks to save.
struct SavedLocales
{
    QStringList saved;
    Localization::SaveLocale saver()
    {
        // The callback keeps a pointer to this object, so the object must not move or die while a
        // Localization may still call it.
        return [this](const QString &l) {
            saved.append(l);
            return doneFuture();
        };
    }
};

QString failureOf(QFuture<void> f)
{
    try {
        // Rethrows the exception stored in the future, if there is one, so an empty return means
        // it ended without one.
        f.waitForFinished();
    } catch (...) {
        return errorText(std::current_exception());
    }
    return {};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on. The file is flushed and closed when f goes out of scope, before the caller loads
    // it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    // Broken or unreadable JSON gives an empty object, which then fails the checks on the keys.
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

TEST(Localization, FileNameJoinsLanguageAndCountryWithDash)
{
    EXPECT_EQ(Localization::fileNameFor(QStringLiteral("en_US")), QStringLiteral("en-US.json"));
    EXPECT_EQ(Localization::fileNameFor(QStringLiteral("fa_IR")), QStringLiteral("fa-IR.json"));
    EXPECT_EQ(Localization::supportedLocales(), (QStringList{QStringLiteral("en_US"), QStringLiteral("fa_IR")}));
}

TEST(Localization, StartLocaleUnlessASupportedOneWasSaved)
{
    struct Case { const char *name; std::optional<QString> saved; QString expected; };
    // Matching is exact: "fa" alone is not widened to fa_IR and falls back to en_US, as de_DE
    // does.
    const Case cases[] = {
        {"first run", std::nullopt, QStringLiteral("en_US")},
        {"saved Persian", QStringLiteral("fa_IR"), QStringLiteral("fa_IR")},
        {"saved English", QStringLiteral("en_US"), QStringLiteral("en_US")},
        {"saved unsupported", QStringLiteral("de_DE"), QStringLiteral("en_US")},
        {"language only", QStringLiteral("fa"), QStringLiteral("en_US")},
    };
    for (const Case &c : cases) {
        Localization facility;
        SavedLocales saves;
        auto f = facility.init(kTranslations, c.saved, saves.saver());
        ASSERT_TRUE(waitFor(f)) << c.name;
        EXPECT_EQ(failureOf(f), QString()) << c.name;
        EXPECT_EQ(facility.currentLocale(), c.expected) << c.name;
        EXPECT_TRUE(saves.saved.isEmpty()) << c.name << ": picking a locale saves nothing";
    }
}

TEST(Localization, SwitchToPersianLoadsNotifiesAndSavesOnce)
{
    Localization facility;
    SavedLocales saves;
    ASSERT_TRUE(waitFor(facility.init(kTranslations, std::nullopt, saves.saver())));
    EXPECT_EQ(facility.translate(QStringLiteral("ok")), QStringLiteral("OK"));
    // Created after init, so a signal sent while the first locale loads is not counted.
    QSignalSpy changed(&facility, &Localization::localeChanged);

    auto f = facility.switchToPersian();
    ASSERT_TRUE(waitFor(f));
    EXPECT_EQ(failureOf(f), QString());
    EXPECT_EQ(facility.currentLocale(), QStringLiteral("fa_IR"));
    EXPECT_TRUE(facility.isRtl());
    EXPECT_EQ(facility.translate(QStringLiteral("ok")), QStringLiteral("تأیید"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(saves.saved, QStringList{QStringLiteral("fa_IR")});

    // Already Persian: nothing happens.
    ASSERT_TRUE(waitFor(facility.switchToPersian()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(saves.saved.size(), 1);
}

TEST(Localization, MissingKeyGivesTheKey)
{
    Localization facility;
    ASSERT_TRUE(waitFor(facility.init(kTranslations, std::nullopt, {})));
    EXPECT_EQ(facility.translate(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
}

TEST(Localization, BadTranslationFileIsAnErrorNamingTheFile)
{
    struct Case { const char *name; std::optional<QByteArray> content; const char *says; };
    const Case cases[] = {
        {"missing", std::nullopt, "not found"},
        {"not JSON", QByteArray("{\"ok\": \"OK\",,}"), "not valid JSON"},
        {"a list", QByteArray("[\"ok\"]"), "not a JSON object"},
        {"a number as text", QByteArray("{\"ok\": 5}"), "is not a text"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        // With no saved locale init starts in en_US, so this is the file it looks for. A case
        // without content leaves it unwritten.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("en-US.json"));
        if (c.content)
            writeFile(path, *c.content);
        Localization facility;
        auto f = facility.init(dir.path(), std::nullopt, {});
        // waitFor is true for a failed future too, as it only tells that the future ended;
        // failureOf brings out the error.
        ASSERT_TRUE(waitFor(f)) << c.name;
        const QString error = failureOf(f);
        EXPECT_TRUE(error.contains(path)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(facility.isLoaded()) << c.name;
    }
}

TEST(Localization, FailedSwitchKeepsTheCurrentLocaleAndSavesNothing)
{
    QTemporaryDir dir;
    // Only the English file is copied, so the start locale can load and the switch to Persian
    // finds no file.
    QFile::copy(kTranslations + QStringLiteral("/en-US.json"), dir.filePath(QStringLiteral("en-US.json")));
    Localization facility;
    SavedLocales saves;
    ASSERT_TRUE(waitFor(facility.init(dir.path(), std::nullopt, saves.saver())));
    auto f = facility.switchToPersian();
    ASSERT_TRUE(waitFor(f));
    EXPECT_TRUE(failureOf(f).contains(QStringLiteral("fa-IR.json")));
    EXPECT_EQ(facility.currentLocale(), QStringLiteral("en_US"));
    EXPECT_TRUE(saves.saved.isEmpty());
}

TEST(Strings, BothTranslationFilesHaveExactlyTheTableKeys)
{
    QStringList keys;
    for (const char *k : Strings::kKeys)
        keys.append(QString::fromLatin1(k));
    // Every key once, and the moved-aside box notice among them.
    ASSERT_GT(keys.size(), 125);
    // A set drops repeats, so a key listed twice makes it smaller than the list.
    ASSERT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_TRUE(keys.contains(QStringLiteral("dialog_box_moved_aside_message")));
    for (const char *file : {"en-US.json", "fa-IR.json"}) {
        const QJsonObject texts = readJson(kTranslations + QLatin1Char('/') + QLatin1String(file));
        QStringList fileKeys = texts.keys();
        QStringList sorted = keys;
        sorted.sort();
        fileKeys.sort();
        // Comparing sorted lists works both ways: a key missing from the file fails, and so does
        // one the table lacks.
        EXPECT_EQ(fileKeys, sorted) << file;
        for (const QString &k : keys)
            EXPECT_FALSE(texts.value(k).toString().trimmed().isEmpty()) << file << " " << k.toStdString();
    }
    // Persian texts are in Persian script (brand names aside).
    const QJsonObject fa = readJson(kTranslations + QStringLiteral("/fa-IR.json"));
    int persian = 0;
    // One character of the Arabic block is enough, so a Latin brand name inside a Persian sentence
    // does no harm.
    for (const QString &k : keys)
        if (fa.value(k).toString().contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))))
            ++persian;
    EXPECT_EQ(persian, keys.size());
}

TEST(Strings, ResolveInTheCurrentLocaleAtEveryRead)
{
    Localization &facility = Localization::instance();
    ASSERT_TRUE(waitFor(facility.init(kTranslations, std::nullopt, {})));
    // Read before the switch...
    EXPECT_EQ(Strings::ok(), QStringLiteral("OK"));
    EXPECT_EQ(Strings::aboutUs(), QStringLiteral("About us")); // the key "info"
    EXPECT_EQ(Strings::delete_(), QStringLiteral("Delete"));
    ASSERT_TRUE(waitFor(facility.switchToPersian()));
    // ...and after it: the same member now gives Persian.
    EXPECT_EQ(Strings::ok(), QStringLiteral("تأیید"));
    EXPECT_EQ(Strings::aboutUs(), QStringLiteral("دربارهٔ ما"));
    // Like delete, "or" is a reserved word in C++, hence the trailing underscore in the member;
    // the key has none.
    EXPECT_EQ(Strings::get("or"), Strings::or_());
    // The instance outlives this test, so English is set again for whatever runs next in the same
    // process.
    ASSERT_TRUE(waitFor(facility.setLocale(QStringLiteral("en_US"))));
}
