/*
 * Declares the records and view models of three screens that add no behaviour of their own. Each
 * view model passes its initial record to the ViewModel base, which is typed by that record.
 */
#pragma once

#include "presentation/base/state_data.h"
#include "presentation/base/view_model.h"

#include <QVariantList>

// The onboarding screen's record: a list of items, always empty.
struct HomeData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(homeData)
    Q_PROPERTY(QVariantList items MEMBER items)
public:
    QVariantList items;
    // Covers the list and the inherited flags. A field added to the record must be added here too,
    // or two records differing in it alone compare equal.
    bool operator==(const HomeData &o) const { return items == o.items && sameFlags(o); }
};

class HomeViewModel : public ViewModel<HomeData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    // Without an argument the screen starts from a default record, whose list is empty.
    explicit HomeViewModel(HomeData initial = {}) : ViewModel(std::move(initial)) {}
};

// A record with the two flags only.
struct SupportData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(supportData)
public:
    bool operator==(const SupportData &o) const { return sameFlags(o); }
};

class SupportViewModel : public ViewModel<SupportData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    explicit SupportViewModel(SupportData initial = {}) : ViewModel(std::move(initial)) {}
};

// Same shape as HomeData but a type of its own, so QML and the view model keep the two apart.
struct DashboardData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(dashboardData)
    Q_PROPERTY(QVariantList items MEMBER items)
public:
    QVariantList items;
    bool operator==(const DashboardData &o) const { return items == o.items && sameFlags(o); }
};

class DashboardViewModel : public ViewModel<DashboardData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    explicit DashboardViewModel(DashboardData initial = {}) : ViewModel(std::move(initial)) {}
};
