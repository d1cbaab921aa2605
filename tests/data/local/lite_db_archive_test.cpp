/*
 * Checks that LiteDbArchive::read returns the first file of an encrypted zip for the right
 * password, and throws LiteDbArchiveError for a wrong password or unusable bytes. The zip fixture
 * builds the archives on the spot; the traditional ones need the external zip tool, so those parts
 * are skipped where it is absent.
 */
#include "data/datasource/local/lite_db_archive.h"
#include "data/local/lite_db_zip_fixture.h"

#include <gtest/gtest.h>

using namespace lite_db_fixture;

TEST(LiteDbArchive, ReadsTheFirstFileOfAesAndTraditionalZips)
{
    const QByteArray json = R"([{"i":1,"t":"run"}])";
    // The spaces are part of the password: trimming it on either side would make this read fail.
    auto aes = LiteDbArchive::read(aesZip(json, " pw "), " pw ");
    EXPECT_EQ(aes.fileCount, 1);
    EXPECT_EQ(aes.firstFile, json);

    if (!haveZipTool())
        GTEST_SKIP() << "zip is not installed";
    auto traditional = LiteDbArchive::read(traditionalZip(json, " pw "), " pw ");
    EXPECT_EQ(traditional.firstFile, json);
}

TEST(LiteDbArchive, WrongPasswordsFail)
{
    const QByteArray json(4096, 'x');
    EXPECT_THROW(LiteDbArchive::read(aesZip(json, "right"), "wrong"), LiteDbArchiveError);
    if (!haveZipTool())
        GTEST_SKIP() << "zip is not installed";
    // About one wrong traditional password in 256 passes the header check and
    // only fails on the checksum; try enough of them to meet that path too.
    const QByteArray zip = traditionalZip(json, "right");
    // At one in 256, 600 attempts give about 2.3 passwords that get past the header check.
    for (int i = 0; i < 600; ++i)
        EXPECT_THROW(LiteDbArchive::read(zip, "wrong" + QByteArray::number(i)), LiteDbArchiveError) << i;
}

TEST(LiteDbArchive, BrokenOrEmptyArchivesFail)
{
    const QByteArray zip = aesZip(QByteArray(10000, 'a'), "pw");
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"empty bytes", QByteArray()},
        {"not a zip", QByteArray("this is not a zip file at all")},
        {"truncated", zip.left(zip.size() / 2)},
        {"damaged data", [&] { QByteArray b = zip; b[b.size() / 3] = char(b[b.size() / 3] ^ 0x5a); return b; }()},
    };
    for (const auto &c : cases)
        EXPECT_THROW(LiteDbArchive::read(c.bytes, "pw"), LiteDbArchiveError) << c.name;
}
