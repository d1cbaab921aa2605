#pragma once

#include <QByteArray>

#include <stdexcept>

class LiteDbArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The dictionary asset is a password-protected zip; its first file holds the entries.
struct LiteDbArchive
{
    qint64 fileCount = 0;
    QByteArray firstFile;

    // Opens the zip held in the bytes with the password and reads its first file whole.
    // A wrong password, a broken archive or an empty one throws LiteDbArchiveError.
    static LiteDbArchive read(const QByteArray &zipBytes, const QByteArray &password);
};
