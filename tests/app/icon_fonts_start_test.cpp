// The real program says in its log when an icon font is missing, and starts all
// the same: the filled style (a system font) hidden from it through fontconfig,
// the outlined one (beside the program) left out of a copy of its assets.
#include "app/app_run_env.h"
#include "app/offline_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kAssets = QStringLiteral(VESK_BINARY_DIR "/bin/assets");
const QString kFilledMissing = QStringLiteral("The filled icon font (\"Material Icons\") is not installed");
const QString kOutlinedMissing = QStringLiteral("The outlined icon font is not beside the program");

// The program's assets as links into the build's, the outlined icon font left out.
bool assetsWithoutOutlinedIcons(const QString &into)
{
    QDir().mkpath(into + QStringLiteral("/fonts"));
    for (const QFileInfo &entry : QDir(kAssets).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.fileName() != QLatin1String("fonts")
            && !QFile::link(entry.absoluteFilePath(), into + QLatin1Char('/') + entry.fileName()))
            return false;
    for (const QFileInfo &entry : QDir(kAssets + QStringLiteral("/fonts")).entryInfoList(QDir::Files))
        if (!QFile::link(entry.absoluteFilePath(), into + QStringLiteral("/fonts/") + entry.fileName()))
            return false;
    return true;
}

// The system's fonts without the filled icon font's family.
bool fontsWithoutFilledIcons(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern>
    <patelt name="family"><string>Material Icons</string></patelt>
  </pattern></rejectfont></selectfont>
</fontconfig>
)");
    return true;
}

} // namespace

TEST(IconFontsAtStart, AMissingIconFontIsToldAndTheWindowStillShows)
{
    ASSERT_TRUE(QFile::exists(kProgram));
    const struct
    {
        const char *name;
        bool fontsThere;
    } cases[] = {{"both icon fonts there", true}, {"both icon fonts missing", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeApiServer api;
        RunEnv run;
        ASSERT_TRUE(serveEmptyCatalogue(api, run));
        if (!c.fontsThere) {
            const QString assets = run.dir.filePath(QStringLiteral("assets"));
            ASSERT_TRUE(assetsWithoutOutlinedIcons(assets));
            run.env.insert(QStringLiteral("VESK_ASSETS_DIR"), assets);
            const QString fontconfig = run.dir.filePath(QStringLiteral("fonts.conf"));
            ASSERT_TRUE(fontsWithoutFilledIcons(fontconfig));
            run.env.insert(QStringLiteral("FONTCONFIG_FILE"), fontconfig);
        }
        App app;
        app.start(run);
        // The fonts are loaded before the window is made.
        ASSERT_TRUE(app.waitToSay(QStringLiteral("Window shown"), 90000)) << app.log();
        EXPECT_EQ(app.said(kFilledMissing), !c.fontsThere) << app.log();
        EXPECT_EQ(app.said(kOutlinedMissing), !c.fontsThere) << app.log();
    }
}
