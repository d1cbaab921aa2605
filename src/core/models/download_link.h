#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

// A downloadable video of a catalogue item, from the movie-source server.
class DownloadLink
{
    Q_GADGET
    Q_PROPERTY(int season MEMBER season)
    Q_PROPERTY(int episode MEMBER episode)
    Q_PROPERTY(QString quality MEMBER quality)
    Q_PROPERTY(QString size MEMBER size)
    Q_PROPERTY(QString link MEMBER link)
    Q_PROPERTY(qint64 addressCode MEMBER addressCode)

public:
    // Matched with the chosen subtitle's season and episode.
    int season = 0;
    int episode = 0;
    QString quality;
    QString size;
    // Arrives as the encrypted, Base64 tail of the video address and is replaced by
    // the full plain address once decrypted.
    QString link;
    // Selects the movie-source base address whose code equals it.
    qint64 addressCode = 0;

    static DownloadLink fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};
