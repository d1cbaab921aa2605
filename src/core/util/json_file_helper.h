#pragma once

#include "core/util/json/json_value.h"

#include <QFuture>
#include <QString>

// Reads a JSON file among the assets beside the program, off the UI thread,
// with the strict reader the records' codecs decode from.
class JsonFileHelper
{
public:
    // `root` is the folder that holds "assets/"; by default the program's folder.
    explicit JsonFileHelper(QString root = {});

    // Fails with std::runtime_error for a missing file, malformed UTF-8 or malformed JSON.
    QFuture<JsonValue> readFromFile(const QString &assetPath) const;

private:
    QString _root;
};
