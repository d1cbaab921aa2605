#include "core/util/dictionary_helper.h"

#include <QDebug>

namespace {

bool isListed(QChar c)
{
    static const QString listed = QStringLiteral(")(*&^?%$#!+-_=./\\[]{},:;><|@\u060C\u061B\u00BB\u00AB'\" ");
    return listed.contains(c);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

bool hasLineBreak(QStringView s)
{
    for (QChar c : s)
        if (isLineBreak(c))
            return true;
    return false;
}

} // namespace

QString DictionaryHelper::getCorrectWord(const QString &text)
{
    qDebug().noquote() << "getCorrectWord :" + text;
    QStringView t(text);
    // The rule matches the whole text as a run of non-line-break characters with a
    // listed one at the end (or, mirrored, at the start): a line break elsewhere stops it.
    while (!t.isEmpty() && isListed(t.back()) && !hasLineBreak(t.chopped(1)))
        t.chop(1);
    qDebug().noquote() << "getCorrectWord end:" + t.toString();
    while (!t.isEmpty() && isListed(t.front()) && !hasLineBreak(t.mid(1)))
        t = t.mid(1);
    qDebug().noquote() << "getCorrectWord start:" + t.toString();
    return t.toString();
}
