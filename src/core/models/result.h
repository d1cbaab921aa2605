#pragma once

#include "core/util/json/json_read.h"
#include "core/util/json/json_value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The outcome of every service and repository call. Services decode it from the API
// server's envelope {"v": value, "m": message, "i": success}; repositories build their
// own (200 for a confirmed success, 601 for an error caught on the client). A plain
// record: no value equality.
template<typename T>
class Result
{
public:
    using Converter = std::function<T(const JsonValue &)>;

    // Error caught on the client.
    static constexpr int kCaughtErrorCode = 601;
    // Success confirmed by a repository.
    static constexpr int kSuccessCode = 200;

    std::optional<T> value;
    bool isSuccess = false;
    // Absent in a decoded envelope.
    std::optional<int> code;
    std::optional<QString> message;

    Result() = default;
    Result(std::optional<T> value, bool isSuccess, std::optional<int> code = std::nullopt,
           std::optional<QString> message = std::nullopt)
        : value(std::move(value)), isSuccess(isSuccess), code(code), message(std::move(message)) {}

    // Decodes the envelope object; `convert` turns a present, non-null "v" into a T.
    // A "v" the converter cannot read, an "m" that is not a text, or an "i" that is
    // missing or not a boolean raises a JsonDecodeError.
    static Result fromJson(const JsonValue &envelope, const Converter &convert)
    {
        JsonRead::object(envelope, QStringLiteral("the envelope"));
        Result r;
        const JsonValue &v = envelope[QStringLiteral("v")];
        if (!v.isNull())
            r.value = JsonRead::within(QStringLiteral("\"v\""), [&] { return convert(v); });
        r.message = JsonRead::optionalString(envelope, QStringLiteral("m"));
        r.isSuccess = JsonRead::requireBool(envelope, QStringLiteral("i"));
        return r;
    }

    // The combinations repositories build.
    static Result succeeded(T value) { return Result(std::move(value), true, kSuccessCode); }
    static Result caught(std::optional<QString> message = std::nullopt)
    {
        return Result(std::nullopt, false, kCaughtErrorCode, std::move(message));
    }
    // A failed result that carries an inner result's code and message.
    template<typename U>
    static Result failedFrom(const Result<U> &inner)
    {
        return Result(std::nullopt, false, inner.code, inner.message);
    }
};

// `Empty`: the value of calls that carry nothing back; read from any JSON object.
class Empty
{
public:
    static Empty fromJson(const JsonValue &json)
    {
        JsonRead::object(json);
        return {};
    }
    JsonValue toJson() const { return JsonValue::object(); }
    QString toString() const { return toJson().toMapText(); }
    bool operator==(const Empty &) const { return true; }
};

// The converters services pass to Result::fromJson.
template<typename T>
typename Result<T>::Converter recordConverter()
{
    return [](const JsonValue &v) { return T::fromJson(JsonRead::object(v)); };
}

// Each element through the element record's fromJson, in order; a null list gives an
// empty list.
template<typename T>
typename Result<QList<T>>::Converter listConverter()
{
    return [](const JsonValue &v) -> QList<T> {
        if (v.isNull())
            return {};
        if (!v.isArray())
            throw JsonDecodeError(QStringLiteral("expected a list, got ") + jsonTypeName(v));
        return JsonRead::decodeList<T>(QString(), v.toArray(),
                                       [](const JsonValue &e) { return T::fromJson(JsonRead::object(e, QStringLiteral("element"))); });
    };
}

inline Result<Empty>::Converter emptyConverter()
{
    return [](const JsonValue &v) { return Empty::fromJson(v); };
}
