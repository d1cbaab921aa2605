/*
 * Holds a subtitle's details together with its list of timed sentences. A default-constructed
 * object is already usable: English, no sentences, and `vo` at 1. Equality works by value and goes
 * down into the sentences and their tips.
 */
#pragma once

#include "core/models/language_type.h"
#include "core/models/vesk_sentence.h"

#include <QList>
#include <QString>

#include <optional>

// A subtitle: made by the server (inside catalogue items and from the subtitle call)
// or parsed from a local subtitle file. `mu` and `ip` take no part in equality.
class VeskSubtitle
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString d MEMBER d)
    Q_PROPERTY(QString c MEMBER c)
    Q_PROPERTY(int languageCode READ languageCode)
    Q_PROPERTY(int season MEMBER season)
    Q_PROPERTY(int episode MEMBER episode)
    Q_PROPERTY(int vo MEMBER vo)
    Q_PROPERTY(int tc MEMBER tc)
    Q_PROPERTY(bool hv MEMBER hv)
    Q_PROPERTY(QString mu READ muValue)
    Q_PROPERTY(bool ip MEMBER ip)
    Q_PROPERTY(QList<VeskSentence> sentences MEMBER sentences)

public:
    // 0 is also what fromJson sets when the key is missing, so it does not prove that an id was
    // given.
    qint64 id = 0;
    QString d;
    QString c;
    LanguageType language = LanguageType::En;
    int season = 0;
    int episode = 0;
    int vo = 1;
    int tc = 0;
    bool hv = false;
    std::optional<QString> mu;
    bool ip = false;
    QList<VeskSentence> sentences;

    VeskSubtitle() = default;

    bool operator==(const VeskSubtitle &other) const
    {
        // Two subtitles that differ only in `mu` count as equal, so this comparison cannot detect
        // a change to it.
        return id == other.id && language == other.language && sentences == other.sentences && d == other.d
               && c == other.c && season == other.season && episode == other.episode && vo == other.vo
               && tc == other.tc && hv == other.hv;
    }
    bool operator!=(const VeskSubtitle &other) const { return !(*this == other); }

    static VeskSubtitle fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    // Gives the property the language's number, the same one toJson writes.
    int languageCode() const { return enumCode(language); }
    // Absent and empty look alike here; test `mu` itself to tell them apart.
    QString muValue() const { return mu.value_or(QString()); }
};
