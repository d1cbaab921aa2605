/*
 * Checks how LocalDbSettings turns configuration into the archive password and the 32-byte box
 * key. Both passwords join a formatted date-time with texts, and the key is cut from the reversed
 * box password, so the date format matters as much as the texts. Settings come from the defaults
 * or from a configuration object, and input that cannot give a key or a date must throw.
 */
#include "core/config/app_config.h"
#include "data/datasource/local/local_db_settings.h"

#include <gtest/gtest.h>

TEST(LocalDbSettings, DefaultsBuildStablePasswordsAndA32ByteKey)
{
    const auto s = LocalDbSettings::defaults();
    ASSERT_TRUE(s.liteDbPasswordTime.isValid());
    ASSERT_TRUE(s.kestoDbPasswordTime.isValid());

    const QString lite = getLiteDbPassword(s);
    EXPECT_TRUE(lite.startsWith(u' ') && lite.endsWith(u' '));
    EXPECT_TRUE(lite.contains(passwordDateTimeText(s.liteDbPasswordTime) + s.liteDbPasswordText));

    // The box password is the same join, reversed, and must give at least 42 bytes.
    const QString box = getKestoDbPassword(s);
    // Reversing the password again restores the plain join, so the date and text can be searched
    // for in reading order.
    QString forward = box;
    std::reverse(forward.begin(), forward.end());
    EXPECT_TRUE(forward.contains(passwordDateTimeText(s.kestoDbPasswordTime) + s.kestoDbPasswordText));
    const QByteArray key = getKestoDbKey(s);
    EXPECT_EQ(key.size(), 32);
    // The key is bytes 10 to 41 of the password, which is where the minimum of 42 comes from: 10
    // skipped plus 32 used.
    EXPECT_EQ(key, box.toUtf8().mid(10, 32));
    EXPECT_EQ(getKestoDbKey(LocalDbSettings::defaults()), key);
}

TEST(LocalDbSettings, DateTimeTextIsTheStandardForm)
{
    const QDateTime t(QDate(2021, 7, 8), QTime(9, 5, 3, 7));
    // Each part is padded with zeros, so 7 milliseconds become ".007". An unpadded form would give
    // a different password for the same moment.
    EXPECT_EQ(passwordDateTimeText(t), QStringLiteral("2021-07-08 09:05:03.007"));
}

TEST(LocalDbSettings, ShortBoxPasswordIsRefused)
{
    auto s = LocalDbSettings::defaults();
    s.kestoDbPasswordText.clear();
    s.kestoDbPasswordBase64.clear();
    s.kestoDbPasswordTime = QDateTime();
    EXPECT_THROW(getKestoDbKey(s), std::invalid_argument);
}

namespace {

// Overrides two settings and inherits the rest. The fields are public, so one object can be
// altered between calls to fromConfig().
class ChangedConfig : public ProdConfig
{
public:
    QString kestoDbPasswordText() const override { return text; }
    QString liteDbPasswordTime() const override { return time; }
    QString text = QStringLiteral("VeskKestoStore");
    QString time = QStringLiteral(VESK_LITE_DB_PASSWORD_TIME_DEFAULT);
};

} // namespace

TEST(LocalDbSettings, ComeFromTheBuildConfiguration)
{
    // The stored words are read with this key on every machine: it must never change.
    EXPECT_EQ(getKestoDbKey(LocalDbSettings::fromConfig(ProdConfig())), QByteArray("-renraelerotSotseKkseV000.54:31:"));
    EXPECT_EQ(LocalDbSettings::fromConfig(DevConfig()).dictionaryAssetPath,
              QStringLiteral(VESK_DICTIONARY_ASSET_DEFAULT));

    ChangedConfig changed;
    // Equal to the defaults before the text is changed, so the difference below is due to the text
    // alone.
    EXPECT_EQ(getKestoDbKey(LocalDbSettings::fromConfig(changed)), getKestoDbKey(LocalDbSettings::defaults()));
    changed.text = QStringLiteral("OtherStore");
    EXPECT_NE(getKestoDbKey(LocalDbSettings::fromConfig(changed)), getKestoDbKey(LocalDbSettings::defaults()));

    // A deployment overrides a setting through its environment variable.
    qputenv("VESK_LITE_DB_PASSWORD_TEXT", "Deployed");
    EXPECT_EQ(LocalDbSettings::fromConfig(ProdConfig()).liteDbPasswordText, QStringLiteral("Deployed"));
    // The environment belongs to the whole process, so a value left set would reach later tests.
    qunsetenv("VESK_LITE_DB_PASSWORD_TEXT");

    // An unreadable date-time would quietly change a password: refused.
    changed.time = QStringLiteral("18 July 2021");
    EXPECT_THROW(LocalDbSettings::fromConfig(changed), std::invalid_argument);
}
