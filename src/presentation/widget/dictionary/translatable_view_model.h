#pragma once

#include "presentation/base/state_data.h"
#include "presentation/base/view_model.h"

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

// The record of a translatable view: the two base flags only, both false.
struct TranslatableData : StateData
{
    Q_GADGET
public:
    bool operator==(const TranslatableData &o) const { return sameFlags(o); }
};

Q_DECLARE_METATYPE(TranslatableData)

// A registered view model with no operations of its own: the container
// resolves what a translation needs when it makes one and keeps none of it.
class TranslatableViewModel : public ViewModel<TranslatableData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view-model factory")
public:
    explicit TranslatableViewModel(QObject *parent = nullptr) : ViewModel(TranslatableData{}, parent) {}
};
