/*
 * Converts a catalogue item and its nested parts to and from JSON. MediaPost::fromJson starts the
 * descent: each part is built by its own fromJson, and parts such as Image read further records in
 * turn. toJson mirrors this, with each part encoding itself under the keys it was read from, and
 * toString prints that JSON. Keys have meaning only within their record: "s" is the subtitle list
 * of an item, the rating of a score reference and a text of a genre. A changed key must therefore
 * be changed in both directions of the same record.
 */
#include "core/models/media_post.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

Title Title::fromJson(const JsonValue &json)
{
    object(json);
    Title t;
    // The local title may stay unset, and MediaPost::localTitle then gives an empty string; the
    // English title is required.
    t.localTitle = optionalString(json, QStringLiteral("l"));
    t.englishTitle = requireString(json, QStringLiteral("e"));
    return t;
}

JsonValue Title::toJson() const
{
    return JsonValue::object({{QStringLiteral("l"), localTitle}, {QStringLiteral("e"), englishTitle}});
}

QString Title::toString() const
{
    return toJson().toMapText();
}

Plot Plot::fromJson(const JsonValue &json)
{
    object(json);
    Plot p;
    // Absent and empty text become the same here, so re-encoding cannot tell them apart;
    // englishPlot stays optional and keeps the difference.
    p.localPlot = optionalString(json, QStringLiteral("l")).value_or(QString());
    p.englishPlot = optionalString(json, QStringLiteral("e"));
    return p;
}

JsonValue Plot::toJson() const
{
    return JsonValue::object({{QStringLiteral("l"), localPlot}, {QStringLiteral("e"), englishPlot}});
}

QString Plot::toString() const
{
    return toJson().toMapText();
}

Info Info::fromJson(const JsonValue &json)
{
    object(json);
    Info i;
    i.s = optionalInt(json, QStringLiteral("s"));
    // The year, the rating code and the duration are required, while the other three values may
    // stay unset.
    i.year = requireInt(json, QStringLiteral("y"));
    i.e = optionalInt(json, QStringLiteral("e"));
    i.b = optionalString(json, QStringLiteral("b"));
    i.mpaa = requireEnum<MPAA>(json, QStringLiteral("a"));
    i.durationMinutes = requireInt(json, QStringLiteral("t"));
    return i;
}

JsonValue Info::toJson() const
{
    // mpaa goes out as its integer code, the form in which fromJson expects it, and not as its
    // name.
    return JsonValue::object({
        {QStringLiteral("s"), s},
        {QStringLiteral("y"), year},
        {QStringLiteral("e"), e},
        {QStringLiteral("b"), b},
        {QStringLiteral("a"), enumCode(mpaa)},
        {QStringLiteral("t"), durationMinutes},
    });
}

QString Info::toString() const
{
    return toJson().toMapText();
}

ImageFile ImageFile::fromJson(const JsonValue &json)
{
    object(json);
    ImageFile f;
    f.m = optionalString(json, QStringLiteral("m"));
    f.b = optionalString(json, QStringLiteral("b"));
    return f;
}

JsonValue ImageFile::toJson() const
{
    return JsonValue::object({{QStringLiteral("m"), m}, {QStringLiteral("b"), b}});
}

QString ImageFile::toString() const
{
    return toJson().toMapText();
}

Image Image::fromJson(const JsonValue &json)
{
    object(json);
    Image i;
    // Both image records are required, yet either may come without paths, since the keys inside an
    // ImageFile are optional. The path getters of MediaPost then give an empty string.
    i.poster = requireRecord<ImageFile>(json, QStringLiteral("p"));
    i.background = requireRecord<ImageFile>(json, QStringLiteral("c"));
    return i;
}

JsonValue Image::toJson() const
{
    return JsonValue::object({{QStringLiteral("p"), poster.toJson()}, {QStringLiteral("c"), background.toJson()}});
}

QString Image::toString() const
{
    return toJson().toMapText();
}

ScoreReference ScoreReference::fromJson(const JsonValue &json)
{
    object(json);
    ScoreReference r;
    r.l = optionalString(json, QStringLiteral("l"));
    // The rating is the one required key of a reference; the other three stay unset when absent.
    r.rating = requireNumber(json, QStringLiteral("s"));
    r.v = optionalInt(json, QStringLiteral("v"));
    r.t = optionalInt(json, QStringLiteral("t"));
    return r;
}

JsonValue ScoreReference::toJson() const
{
    return JsonValue::object({{QStringLiteral("l"), l}, {QStringLiteral("s"), rating}, {QStringLiteral("v"), v}, {QStringLiteral("t"), t}});
}

QString ScoreReference::toString() const
{
    return toJson().toMapText();
}

Score Score::fromJson(const JsonValue &json)
{
    object(json);
    Score s;
    // Both references are required, even for a caller that shows only the IMDb rating.
    s.a = requireRecord<ScoreReference>(json, QStringLiteral("a"));
    s.imdb = requireRecord<ScoreReference>(json, QStringLiteral("i"));
    return s;
}

JsonValue Score::toJson() const
{
    return JsonValue::object({{QStringLiteral("a"), a.toJson()}, {QStringLiteral("i"), imdb.toJson()}});
}

QString Score::toString() const
{
    return toJson().toMapText();
}

LanguageInfo LanguageInfo::fromJson(const JsonValue &json)
{
    object(json);
    LanguageInfo l;
    l.mainLanguage = requireEnum<LanguageType>(json, QStringLiteral("p"));
    // The other languages are a list of integer codes from the same enumeration as the main
    // language, and codeArray writes them back as codes.
    l.otherLanguages = requireEnumList<LanguageType>(json, QStringLiteral("o"));
    return l;
}

JsonValue LanguageInfo::toJson() const
{
    return JsonValue::object({{QStringLiteral("p"), enumCode(mainLanguage)}, {QStringLiteral("o"), codeArray(otherLanguages)}});
}

QString LanguageInfo::toString() const
{
    return toJson().toMapText();
}

Genre Genre::fromJson(const JsonValue &json)
{
    object(json);
    Genre g;
    g.id = requireInt64(json, QStringLiteral("i"));
    g.name = requireString(json, QStringLiteral("n"));
    g.s = requireString(json, QStringLiteral("s"));
    return g;
}

JsonValue Genre::toJson() const
{
    return JsonValue::object({{QStringLiteral("i"), id}, {QStringLiteral("n"), name}, {QStringLiteral("s"), s}});
}

QString Genre::toString() const
{
    return toJson().toMapText();
}

Person Person::fromJson(const JsonValue &json)
{
    object(json);
    Person p;
    p.id = requireInt64(json, QStringLiteral("i"));
    // A person may come without a name, so code that shows one has to handle the unset case; the
    // id and the image record are required.
    p.name = optionalString(json, QStringLiteral("n"));
    p.d = optionalString(json, QStringLiteral("d"));
    p.image = requireRecord<ImageFile>(json, QStringLiteral("m"));
    return p;
}

JsonValue Person::toJson() const
{
    return JsonValue::object(
        {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}, {QStringLiteral("d"), d}, {QStringLiteral("m"), image.toJson()}});
}

QString Person::toString() const
{
    return toJson().toMapText();
}

MediaPost_Person MediaPost_Person::fromJson(const JsonValue &json)
{
    object(json);
    MediaPost_Person p;
    p.person = requireRecord<Person>(json, QStringLiteral("p"));
    // The crew type belongs to the credit and not to the person, so one person can appear in an
    // item several times with different roles.
    p.crewType = requireEnum<CrewType>(json, QStringLiteral("t"));
    p.o = requireInt(json, QStringLiteral("o"));
    p.a = optionalString(json, QStringLiteral("a"));
    return p;
}

JsonValue MediaPost_Person::toJson() const
{
    return JsonValue::object({{QStringLiteral("p"), person.toJson()},
                              {QStringLiteral("t"), enumCode(crewType)},
                              {QStringLiteral("o"), o},
                              {QStringLiteral("a"), a}});
}

QString MediaPost_Person::toString() const
{
    return toJson().toMapText();
}

MediaPost MediaPost::fromJson(const JsonValue &json)
{
    object(json);
    // An exception from any reader below leaves the function before the return, so a caller gets a
    // complete item or none.
    MediaPost m;
    m.id = requireInt64(json, QStringLiteral("i"));
    m.title = requireRecord<Title>(json, QStringLiteral("t"));
    m.plot = requireRecord<Plot>(json, QStringLiteral("p"));
    m.info = requireRecord<Info>(json, QStringLiteral("f"));
    m.people = requireRecordList<MediaPost_Person>(json, QStringLiteral("r"));
    // The kind travels as its code, so a Series item is written back with 5.
    m.contentType = requireEnum<EpisodeContentType>(json, QStringLiteral("e"));
    m.image = requireRecord<Image>(json, QStringLiteral("m"));
    m.score = requireRecord<Score>(json, QStringLiteral("o"));
    m.countries = requireEnumList<CountryType>(json, QStringLiteral("c"));
    m.languages = requireRecord<LanguageInfo>(json, QStringLiteral("l"));
    m.genres = requireRecordList<Genre>(json, QStringLiteral("g"));
    // Subtitles are the one key an item may lack; the lists of people, countries and genres are
    // required.
    m.subtitles = optionalRecordList<VeskSubtitle>(json, QStringLiteral("s"));
    return m;
}

JsonValue MediaPost::toJson() const
{
    // Only the stored fields are written. Properties such as mpaaLabel and posterPath are computed
    // from them and need no key. "s" is written even for an item that was read without it.
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("t"), title.toJson()},
        {QStringLiteral("p"), plot.toJson()},
        {QStringLiteral("f"), info.toJson()},
        {QStringLiteral("r"), recordArray(people)},
        {QStringLiteral("e"), enumCode(contentType)},
        {QStringLiteral("m"), image.toJson()},
        {QStringLiteral("o"), score.toJson()},
        {QStringLiteral("c"), codeArray(countries)},
        {QStringLiteral("l"), languages.toJson()},
        {QStringLiteral("g"), recordArray(genres)},
        {QStringLiteral("s"), recordArray(subtitles)},
    });
}

QString MediaPost::toString() const
{
    // The text covers the whole nested item, with its people and subtitles, so it can grow long.
    return toJson().toMapText();
}
