#pragma once

#include "core/models/country_type.h"
#include "core/models/crew_type.h"
#include "core/models/episode_content_type.h"
#include "core/models/language_type.h"
#include "core/models/mpaa.h"
#include "core/models/vesk_subtitle.h"
#include "core/util/json/json_value.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// A catalogue item (film, series episode, music, story or demo) and its parts. Plain
// records without value equality; one- or two-letter keys. Fields described as
// "carried" are kept only to be re-encoded unchanged.

class Title
{
public:
    std::optional<QString> localTitle;
    // The title that cards, details and the player show.
    QString englishTitle;

    static Title fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Plot
{
public:
    // An absent or null "l" gives the empty text.
    QString localPlot;
    std::optional<QString> englishPlot;

    static Plot fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Info
{
public:
    std::optional<int> s;
    int year = 0;
    std::optional<int> e;
    std::optional<QString> b;
    MPAA mpaa = MPAA::Unspecified;
    int durationMinutes = 0;

    static Info fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class ImageFile
{
public:
    // The path the screens show, joined to the image host.
    std::optional<QString> m;
    std::optional<QString> b;

    static ImageFile fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Image
{
public:
    // The card and details image.
    ImageFile poster;
    // Its `m` path is the player's background image.
    ImageFile background;

    static Image fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class ScoreReference
{
public:
    std::optional<QString> l;
    // Any JSON number, held and written as a fraction.
    double rating = 0;
    std::optional<int> v;
    std::optional<int> t;

    static ScoreReference fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Score
{
public:
    ScoreReference a;
    // Its rating is shown as the IMDb rate out of 10.
    ScoreReference imdb;

    static Score fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class LanguageInfo
{
public:
    LanguageType mainLanguage = LanguageType::Unknown;
    QList<LanguageType> otherLanguages;

    static LanguageInfo fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Genre
{
public:
    qint64 id = 0;
    QString name;
    QString s;

    static Genre fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class Person
{
public:
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> d;
    ImageFile image;

    static Person fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

// A person credited on an item.
class MediaPost_Person
{
public:
    Person person;
    CrewType crewType = CrewType::Unknown;
    int o = 0;
    std::optional<QString> a;

    static MediaPost_Person fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};

class MediaPost
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString englishTitle READ englishTitle)
    Q_PROPERTY(QString localTitle READ localTitle)
    Q_PROPERTY(QString posterPath READ posterPath)
    Q_PROPERTY(QString backgroundPath READ backgroundPath)
    Q_PROPERTY(int year READ year)
    Q_PROPERTY(int durationMinutes READ durationMinutes)
    Q_PROPERTY(QString mpaaLabel READ mpaaText)
    Q_PROPERTY(int contentTypeCode READ contentTypeCode)
    Q_PROPERTY(double imdbRating READ imdbRating)
    Q_PROPERTY(QList<VeskSubtitle> subtitles READ subtitlesValue)

public:
    qint64 id = 0;
    Title title;
    Plot plot;
    Info info;
    // Directors and actors of the details page.
    QList<MediaPost_Person> people;
    EpisodeContentType contentType = EpisodeContentType::Unknown;
    Image image;
    Score score;
    QList<CountryType> countries;
    LanguageInfo languages;
    QList<Genre> genres;
    // Absent or null gives an empty list; encoded as a list.
    QList<VeskSubtitle> subtitles;

    static MediaPost fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString englishTitle() const { return title.englishTitle; }
    QString localTitle() const { return title.localTitle.value_or(QString()); }
    QString posterPath() const { return image.poster.m.value_or(QString()); }
    QString backgroundPath() const { return image.background.m.value_or(QString()); }
    int year() const { return info.year; }
    int durationMinutes() const { return info.durationMinutes; }
    QString mpaaText() const { return mpaaLabel(info.mpaa); }
    int contentTypeCode() const { return enumCode(contentType); }
    double imdbRating() const { return score.imdb.rating; }
    QList<VeskSubtitle> subtitlesValue() const { return subtitles; }
};
