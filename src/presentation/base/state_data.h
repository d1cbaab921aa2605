#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Base of the immutable state records that view models publish. A record type
// derives from StateData, declares Q_GADGET with its fields as properties,
// compares all of its fields (these two included) in operator==, and is
// replaced whole, never changed in place:
//
//   struct HomeData : StateData {
//       Q_GADGET
//       QML_VALUE_TYPE(homeData)
//       Q_PROPERTY(QVariantList items MEMBER items)
//   public:
//       QVariantList items;
//       bool operator==(const HomeData &o) const { return items == o.items && sameFlags(o); }
//   };
struct StateData
{
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool isEmpty MEMBER isEmpty)
public:
    bool isLoading = false;
    // A second flag whose meaning each record gives.
    bool isEmpty = false;

    bool sameFlags(const StateData &other) const { return isLoading == other.isLoading && isEmpty == other.isEmpty; }
    bool operator==(const StateData &other) const { return sameFlags(other); }
};
