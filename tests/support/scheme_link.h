#pragma once

// Links of the application's URL scheme as a web page writes them: the link
// record's JSON in RFC 4648 Base32 behind "vesklink://code/?".
#include <QByteArray>
#include <QString>

inline QString base32(const QByteArray &bytes, bool padded = false)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += QLatin1Char(alphabet[(buffer >> bits) & 31]);
        }
    }
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    while (padded && out.size() % 8 != 0)
        out += QLatin1Char('=');
    return out;
}

inline QString schemeLink(const QByteArray &json)
{
    return QStringLiteral("vesklink://code/?") + base32(json) + QLatin1Char('/');
}
