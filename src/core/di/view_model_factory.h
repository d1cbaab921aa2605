#pragma once

#include <QString>
#include <memory>

class ViewModelBase;

// Creates screens' view models from the container: every view model is
// registered as a factory, so each call gives a fresh instance.
class ViewModelFactory
{
public:
    virtual ~ViewModelFactory() = default;

    // By class name ("CinemaViewModel"); throws when the type is not registered.
    virtual std::shared_ptr<ViewModelBase> create(const QString &typeName) = 0;

    template <class T>
    std::shared_ptr<T> create()
    {
        return std::dynamic_pointer_cast<T>(create(QString::fromLatin1(T::staticMetaObject.className())));
    }
};
