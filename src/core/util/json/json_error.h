#pragma once

#include <QString>

#include <stdexcept>

// A JSON text or object that does not hold what a record needs: malformed text, a
// required key missing, a value of another JSON type. Repositories catch it like
// any other error and answer with a failed result.
class JsonDecodeError : public std::runtime_error
{
public:
    explicit JsonDecodeError(const QString &message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// An enumeration code outside its list, or a required code that is absent. The
// message lists the supported codes.
class JsonArgumentError : public JsonDecodeError
{
public:
    using JsonDecodeError::JsonDecodeError;
};
