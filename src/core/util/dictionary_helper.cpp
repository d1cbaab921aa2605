#include "core/util/dictionary_helper.h"

#include <QDebug>

namespace {

const QString &trimmedCharacters()
{
    static const QString chars = QStringLiteral(")(*&^?%$#!+-_=./\\[]{},:;><|@")
        + QChar(0x060C) + QChar(0x061B) + QChar(0x00BB) + QChar(0x00AB)
        + QStringLiteral("'\" ");
    return chars;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// The rule matches the whole text as one line followed (or preceded) by a listed
// character, so a line break anywhere in the rest of the text stops the trim.
bool hasLineBreak(QStringView text)
{
    for (QChar c : text)
        if (isLineBreak(c))
            return true;
    return false;
}

} // namespace

bool DictionaryHelper::isTrimmedCharacter(QChar c)
{
    return trimmedCharacters().contains(c);
}

QString DictionaryHelper::getCorrectWord(QString text)
{
    qDebug().noquote() << "getCorrectWord :" << text;
    while (!text.isEmpty() && isTrimmedCharacter(text.back())
           && !hasLineBreak(QStringView(text).chopped(1)))
        text.chop(1);
    qDebug().noquote() << "getCorrectWord end:" << text;
    while (!text.isEmpty() && isTrimmedCharacter(text.front())
           && !hasLineBreak(QStringView(text).mid(1)))
        text.remove(0, 1);
    qDebug().noquote() << "getCorrectWord start:" << text;
    return text;
}
