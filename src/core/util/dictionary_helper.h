#pragma once

#include <QString>

// Word cleaning of the offline dictionary: a selected word reaches the lookups
// with its surrounding punctuation and spaces removed.
class DictionaryHelper
{
public:
    static QString getCorrectWord(QString text);
    static bool isTrimmedCharacter(QChar c);
};
