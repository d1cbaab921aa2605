#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Base of every view model: holds the current state record and tells its
// screen when a different record is published. Records (StateData subclasses)
// are Q_GADGET values compared by value; publishing an equal record changes
// nothing. After dispose() nothing is published any more, so asynchronous
// work that finishes late reaches nobody.
class ViewModelBase : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewModel)
    QML_UNCREATABLE("View models come from the view-model factory")
    // The current record as a QML value (fields read as state.isLoading, ...).
    Q_PROPERTY(QVariant state READ stateVariant NOTIFY stateDataChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateDataChanged)
    Q_PROPERTY(bool disposed READ isDisposed NOTIFY disposedChanged)

public:
    explicit ViewModelBase(QObject *parent = nullptr) : QObject(parent) {}

    virtual QVariant stateVariant() const = 0;
    virtual bool isLoading() const = 0;
    // Publishes a record handed over as a variant (a sub-page's parent record);
    // false when the variant holds another record type.
    virtual bool publishVariant(const QVariant &record) = 0;

    bool isDisposed() const { return _disposed; }

    // Adds a listener called after each published change; returns the
    // connection so it can be removed.
    QMetaObject::Connection addListener(std::function<void()> listener)
    {
        return connect(this, &ViewModelBase::stateDataChanged, this, std::move(listener));
    }
    void removeListener(const QMetaObject::Connection &connection) { disconnect(connection); }

    // Ends publishing. Safe to call more than once.
    Q_INVOKABLE void dispose()
    {
        if (_disposed)
            return;
        _disposed = true;
        onDispose();
        emit disposedChanged();
        disconnect(this, &ViewModelBase::stateDataChanged, nullptr, nullptr);
    }

signals:
    void stateDataChanged();
    void disposedChanged();

protected:
    // Subclasses release timers or subscriptions here.
    virtual void onDispose() {}
    bool _disposed = false;
};

// A view model over the record type D.
template <class D>
class ViewModel : public ViewModelBase
{
public:
    using Data = D;
    explicit ViewModel(D initial, QObject *parent = nullptr) : ViewModelBase(parent), _value(std::move(initial)) {}

    const D &value() const { return _value; }

    // Publishes a new record; listeners hear of it only when it differs.
    void setStateData(const D &record)
    {
        if (_disposed || record == _value)
            return;
        _value = record;
        emit stateDataChanged();
    }

    QVariant stateVariant() const override { return QVariant::fromValue(_value); }
    bool isLoading() const override { return _value.isLoading; }
    bool publishVariant(const QVariant &record) override
    {
        if (record.metaType() != QMetaType::fromType<D>())
            return false;
        setStateData(record.value<D>());
        return true;
    }

private:
    D _value;
};
