#pragma once

// What a run of the real program left in its Leitner box: the box file opened
// with the key the program builds from its settings, while the program is not
// running (it locks its boxes).
#include "core/models/leitner_word.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/box/kesto.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>
#include <QString>

// Every word of the Leitner box in `boxDir`; a box that does not open fails the case.
inline QList<LeitnerWord> storedLeitnerWords(const QString &boxDir, const LocalDbSettings &settings)
{
    QList<LeitnerWord> words;
    KestoImpl kesto;
    auto collection = LocalDatabase::getDatabase(boxDir, kesto);
    EXPECT_TRUE(waitFor(collection, 30000));
    auto box = LocalDatabase::getLiteDatabaseLeitnerWord(settings, kesto);
    EXPECT_TRUE(waitFor(box, 30000));
    if (box.isFinished() && box.resultCount() > 0)
        for (const auto &key : box.result()->keys())
            if (const auto word = box.result()->get(key))
                words << *word;
    waitFor(kesto.close(), 10000);
    return words;
}

// The folder of the box files, as the program's log names it; empty when it does not.
inline QString boxFolderIn(const QString &log)
{
    const QRegularExpressionMatch where =
        QRegularExpression(QStringLiteral("getApplicationSupportDirectory : (\\S+)")).match(log);
    return where.hasMatch() ? where.captured(1) : QString();
}
