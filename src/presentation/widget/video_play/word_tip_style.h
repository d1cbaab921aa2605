#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// How a word tip's kind is drawn everywhere, and its description made safe for
// the rich-text view.
class WordTipStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QColor color(int tipType);
    Q_INVOKABLE static QString title(int tipType);
    // "<html>" + the description + "</html>", where the description keeps only
    // text tags with their direction and colour (a dir="rtl" gets the inline
    // direction style too); every other tag and attribute goes, so nothing in
    // it can fetch a resource or open a link.
    Q_INVOKABLE static QString descriptionHtml(const QString &description);
};
