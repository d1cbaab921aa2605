#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>

// The store could not be reached (no Secret Service, a locked keyring, access refused).
class SecureStoreUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The platform's secure credential store: the Secret Service on Linux (through
// QtKeychain), the Windows Credential Manager where built there. Every call is
// asynchronous; a missing key reads as none and deletes as done.
class SecureCredentialStore : public QObject
{
    Q_OBJECT
public:
    explicit SecureCredentialStore(QString service = QStringLiteral("vesk-player"), QObject *parent = nullptr)
        : QObject(parent), _service(std::move(service))
    {
    }

    // Jobs still waiting for the keyring outlive the store: the keyring's answer reaches its job
    // later, and a job freed with the store would be written to after its end.
    ~SecureCredentialStore() override;

    QString service() const { return _service; }

    // Virtual so that tests can stand a store in that fails on cue.
    virtual QFuture<std::optional<QString>> read(const QString &key);
    virtual QFuture<void> write(const QString &key, const QString &value);
    virtual QFuture<void> remove(const QString &key);

private:
    QString _service;
};
