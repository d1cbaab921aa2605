#include "data/service/translate/translate_token_generator.h"

#include <QStringList>

namespace {

// Applies a program of three-character steps to a 32-bit value: each step
// shifts (right unsigned "+", left "-") by a digit or letter amount, then
// adds ("+") or exclusive-ors the shifted value in.
qint64 mix(qint64 value, const char *program)
{
    for (const char *p = program; p[0] && p[1] && p[2]; p += 3) {
        const char c = p[2];
        const int amount = c >= 'a' ? c - 'a' + 10 : c - '0';
        const quint32 v = quint32(value);
        const quint32 shifted = p[1] == '+' ? v >> amount : v << amount;
        value = p[0] == '+' ? qint64(quint32(v + shifted)) : qint64(v ^ shifted);
        // Keep the signed 32-bit meaning between the steps.
        value = qint64(qint32(quint32(value)));
    }
    return value;
}

} // namespace

std::optional<TranslateTokenGenerator> TranslateTokenGenerator::fromKey(const QString &key)
{
    const QStringList parts = key.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 2)
        return std::nullopt;
    bool firstOk = false;
    bool secondOk = false;
    const qint64 first = parts[0].toLongLong(&firstOk);
    const qint64 second = parts[1].toLongLong(&secondOk);
    if (!firstOk || !secondOk)
        return std::nullopt;
    return TranslateTokenGenerator(first, second);
}

QString TranslateTokenGenerator::generate(const QString &text) const
{
    qint64 value = qint64(qint32(quint32(_first)));
    for (const unsigned char byte : text.toUtf8())
        value = mix(value + byte, "+-a^+6");
    value = mix(value, "+-3^+b+-f");
    value = qint64(qint32(quint32(value) ^ quint32(_second)));
    quint32 positive = quint32(value);
    const qint64 folded = qint64(positive) % 1000000;
    return QString::number(folded) + QLatin1Char('.') + QString::number(folded ^ _first);
}
