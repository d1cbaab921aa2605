#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <cmath>

// Layout breakpoints: narrow below 850, wide from 1100.
class Responsive : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr double kMobileBelow = 850;
    static constexpr double kDesktopFrom = 1100;

    // A width that is not a number counts as not below (and not wide).
    Q_INVOKABLE static bool isMobile(double width) { return !std::isnan(width) && width < kMobileBelow; }
    Q_INVOKABLE static bool isDesktop(double width) { return !std::isnan(width) && width >= kDesktopFrom; }
};
