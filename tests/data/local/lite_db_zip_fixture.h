#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <initializer_list>
#include <string>

// Dictionary archives made by the tests: AES written by libzip, or traditional
// encryption written by `zip -P`.
namespace lite_db_fixture {

inline QByteArray aesZip(const QByteArray &content, const QByteArray &password, const char *name = "dictionary.json")
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.zip").toStdString();
    int err = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    if (name) {
        zip_source_t *src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        zip_int64_t i = zip_file_add(z, name, src, 0);
        zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, password.constData());
    }
    zip_close(z);
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {}; // libzip writes no file for an archive without entries
    return f.readAll();
}

inline bool haveZipTool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty();
}

inline QByteArray traditionalZip(const QByteArray &content, const QByteArray &password)
{
    QTemporaryDir dir;
    QFile in(dir.filePath("dictionary.json"));
    in.open(QIODevice::WriteOnly);
    in.write(content);
    in.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QString::fromUtf8(password),
                                    QStringLiteral("t.zip"), QStringLiteral("dictionary.json")});
    p.waitForFinished(30000);
    QFile out(dir.filePath("t.zip"));
    out.open(QIODevice::ReadOnly);
    return out.readAll();
}

// A dictionary of the given words, one entry each (a noun sense, the word as its only form),
// numbered from 1: a first start's import of it is short.
inline QByteArray fewWords(const QStringList &list)
{
    QByteArray words = "[";
    int id = 0;
    for (const QString &word : list) {
        if (++id > 1)
            words += ',';
        words += QStringLiteral(R"({"i":%1,"t":"%2","d":[{"i":%1,"t":"the word %2","ot":"noun"}],)"
                                R"("st":[{"i":%1,"t":"%2","ei":%1}]})")
                     .arg(id)
                     .arg(word)
                     .toUtf8();
    }
    return words + ']';
}

} // namespace lite_db_fixture
