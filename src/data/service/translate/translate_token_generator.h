#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The request token the translation service checks: the UTF-8 bytes of the text
// mixed with the service's two-part key ("a.b", two integers).
class TranslateTokenGenerator
{
public:
    // Absent when the key is not two integers joined by a dot.
    static std::optional<TranslateTokenGenerator> fromKey(const QString &key);

    TranslateTokenGenerator(qint64 first, qint64 second) : _first(first), _second(second) {}

    // "<number>.<number>"
    QString generate(const QString &text) const;

private:
    qint64 _first;
    qint64 _second;
};
