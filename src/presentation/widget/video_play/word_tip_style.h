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
    // "<html>" + description with dir="rtl" given an inline direction style too
    // + "</html>"; tags that would load remote resources are dropped.
    Q_INVOKABLE static QString descriptionHtml(const QString &description);
};
