#pragma once

#include <QString>

// Word cleaning for the offline dictionary: a selected word loses the
// punctuation and spaces around it before it is looked up.
class DictionaryHelper
{
public:
    static QString getCorrectWord(const QString &text);
};
