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
    QString forward = box;
    std::reverse(forward.begin(), forward.end());
    EXPECT_TRUE(forward.contains(passwordDateTimeText(s.kestoDbPasswordTime) + s.kestoDbPasswordText));
    const QByteArray key = getKestoDbKey(s);
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key, box.toUtf8().mid(10, 32));
    EXPECT_EQ(getKestoDbKey(LocalDbSettings::defaults()), key);
}

TEST(LocalDbSettings, DateTimeTextIsTheStandardForm)
{
    const QDateTime t(QDate(2021, 7, 8), QTime(9, 5, 3, 7));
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
