#pragma once

// The folders and files a start-up run inside the test's own process reads.
#include "core/config/app_config.h"
#include "data/datasource/local/local_db_settings.h"
#include "data/local/lite_db_zip_fixture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Points the process's home and XDG folders into `dir` (its "data" folder is the data home), links
// the program's assets beside this test's binary, where the program looks for them, and writes a
// dictionary of a few words as the asset to import, so that a first start's import is short.
// False when the dictionary could not be written.
inline bool prepareHome(const QTemporaryDir &dir)
{
    for (const char *sub : {"home", "config", "data", "cache"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    const QDir program(QStringLiteral(VESK_BINARY_DIR "/bin"));
    const QDir beside(QCoreApplication::applicationDirPath());
    for (const QString &name : program.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("vesk") && !QFileInfo::exists(beside.filePath(name)))
            QFile::link(program.filePath(name), beside.filePath(name));
    const QByteArray words = lite_db_fixture::fewWords({"hello", "help", "film", "word"});
    const QString asset = dir.filePath(QStringLiteral("dictionary.asset"));
    QFile file(asset);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lite_db_fixture::aesZip(words, getLiteDbPassword(LocalDbSettings::fromConfig(TestConfig())).toUtf8()));
    file.close();
    qputenv("VESK_DICTIONARY_ASSET", asset.toUtf8());
    return true;
}
