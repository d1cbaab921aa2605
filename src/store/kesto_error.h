#pragma once

#include <QException>
#include <QString>

// The one error type of the box store. `kind` tells the flavours apart that callers may want to
// distinguish (a short buffer, a bad argument, malformed text, a value of the wrong type, a box
// file whose first frame cannot be read).
class KestoError : public QException
{
public:
    enum class Kind { General, Range, Argument, Format, Type, Io, Unreadable };

    explicit KestoError(QString message, Kind kind = Kind::General, int osError = 0);

    const QString &message() const { return _message; }
    Kind kind() const { return _kind; }
    // The system's error number behind a failed file operation (ENOSPC for a full disk), else 0.
    int osError() const { return _osError; }
    // "KestoError: " followed by the message.
    QString toString() const { return QStringLiteral("KestoError: ") + _message; }
    const char *what() const noexcept override { return _what.constData(); }

    void raise() const override { throw *this; }
    KestoError *clone() const override { return new KestoError(*this); }

private:
    QString _message;
    Kind _kind;
    int _osError;
    QByteArray _what;
};

inline KestoError::KestoError(QString message, Kind kind, int osError)
    : _message(std::move(message)), _kind(kind), _osError(osError), _what(toString().toUtf8())
{
}
