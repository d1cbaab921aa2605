#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <typeinfo>

// The failure side of the token refresh. Failures compare by value: the same kind
// and the same code.
class Failure
{
public:
    virtual ~Failure() = default;

    std::optional<int> code;

    bool operator==(const Failure &other) const { return typeid(*this) == typeid(other) && code == other.code; }
    bool operator!=(const Failure &other) const { return !(*this == other); }

    virtual QString toString() const = 0;

protected:
    explicit Failure(std::optional<int> code = std::nullopt) : code(code) {}
    Failure(const Failure &) = default;
    Failure &operator=(const Failure &) = default;
};

// The refresh was refused by the server (its result's code, absent for a decoded
// envelope), no refresh token or user id is stored (kNoStoredCredentialsCode),
// or the session it started from ended or was replaced while it was under way
// (kSessionEndedCode; nothing was stored or deleted).
class LogicalFailure : public Failure
{
public:
    static constexpr int kNoStoredCredentialsCode = 702;
    static constexpr int kSessionEndedCode = 703;

    explicit LogicalFailure(std::optional<int> code = std::nullopt) : Failure(code) {}
    QString toString() const override
    {
        return QStringLiteral("LogicalFailure(%1)").arg(code ? QString::number(*code) : QStringLiteral("null"));
    }
};

// The refresh threw.
class UnExpectedFailure : public Failure
{
public:
    UnExpectedFailure() = default;
    QString toString() const override { return QStringLiteral("UnExpectedFailure()"); }
};

using FailurePtr = std::shared_ptr<const Failure>;
