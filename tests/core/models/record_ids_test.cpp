// Every reader of a record that holds an id (or a code matched against one)
// takes it at the record's width: 64 bits. An id past 32 bits comes through
// whole and goes back out unchanged; only a number that no 64-bit integer
// holds is refused.

#include "core/models/dictionary_entry.h"
#include "core/models/download_link.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/media_post.h"
#include "core/models/presenter.h"
#include "core/models/vesk_link_model.h"
#include "core/models/vesk_subtitle.h"
#include "json_test_support.h"

#include <functional>

namespace {

// A row of the table behind the parameterised test, which works only through read and reencode. A
// new record type needs a row in cases() and no change to the test body.
struct IdCase
{
    const char *name;
    // The record's JSON with ID where the id goes.
    const char *json;
    // Decodes the record and gives the id it read.
    std::function<qint64(const JsonValue &)> read;
    // Encodes a decoded record again.
    std::function<JsonValue(const JsonValue &)> reencode;
};

// The id goes in before parsing, since a template with a bare ID is not yet JSON.
// QByteArray::replace is case-sensitive and swaps every occurrence, so these two capitals may
// stand nowhere else in a template: a name such as "IDA" would be altered too.
JsonValue withId(const char *json, const QByteArray &id)
{
    return JsonValue::parse(QByteArray(json).replace("ID", id));
}

// The other keys hold small valid values, so that the id alone decides whether the post decodes.
const char *kPost = R"({"i":ID,"t":{"e":"Up"},"p":{},"f":{"y":2009,"a":2,"t":96},"r":[],"e":1,)"
                    R"("m":{"p":{},"c":{}},"o":{"a":{"s":8},"i":{"s":8.3}},"c":[1],"l":{"p":1,"o":[]},"g":[]})";
const char *kPostWithGenre = R"({"i":1,"t":{"e":"Up"},"p":{},"f":{"y":2009,"a":2,"t":96},"r":[],"e":1,)"
                             R"("m":{"p":{},"c":{}},"o":{"a":{"s":8},"i":{"s":8.3}},"c":[1],"l":{"p":1,"o":[]},)"
                             R"("g":[{"i":ID,"n":"Drama","s":"drama"}]})";
const char *kPostWithPerson = R"({"i":1,"t":{"e":"Up"},"p":{},"f":{"y":2009,"a":2,"t":96},)"
                              R"("r":[{"p":{"i":ID,"n":"Pete","m":{}},"t":1,"o":0}],"e":1,)"
                              R"("m":{"p":{},"c":{}},"o":{"a":{"s":8},"i":{"s":8.3}},"c":[1],"l":{"p":1,"o":[]},"g":[]})";
const char *kPresenter = R"({"i":ID,"ci":"c1","n":"Sara","bs":"IR12","bn":"Sara K","m":"0912","e":null,"tc":3,"te":4,)"
                         R"("tn":15,"td":"2024-01-02T03:04:05Z","d":[]})";
// The presenter's own id is fixed at 1 here, and "d" holds one code, because discountCodes[0]
// would have nothing to read in the empty list of kPresenter.
const char *kDiscount = R"({"i":1,"ci":"c1","n":"Sara","bs":"IR12","bn":"Sara K","m":"0912","e":null,"tc":3,"te":4,)"
                        R"("tn":15,"td":"2024-01-02T03:04:05Z","d":[{"i":ID,"c":"SARA10","o":20,"b":10,"m":"https://ms","p":0,"e":true}]})";

// Makes the reencode half of a row for a record type R with a static fromJson and a toJson. A
// nested id travels with its owner, so the genre row uses again<MediaPost>().
template <class R>
std::function<JsonValue(const JsonValue &)> again()
{
    return [](const JsonValue &v) { return R::fromJson(v).toJson(); };
}

// The word form's entryId and the link record's id are optional and are dereferenced unchecked, so
// their templates must carry the key. A record with two such numbers gets two rows, each holding
// the other number at 1.
std::vector<IdCase> cases()
{
    return {
        {"media_post", kPost, [](const JsonValue &v) { return MediaPost::fromJson(v).id; }, again<MediaPost>()},
        {"genre", kPostWithGenre, [](const JsonValue &v) { return MediaPost::fromJson(v).genres[0].id; },
         again<MediaPost>()},
        {"person", kPostWithPerson, [](const JsonValue &v) { return MediaPost::fromJson(v).people[0].person.id; },
         again<MediaPost>()},
        {"subtitle", R"({"i":ID})", [](const JsonValue &v) { return VeskSubtitle::fromJson(v).id; },
         again<VeskSubtitle>()},
        {"dictionary_entry", R"({"i":ID,"t":"run"})", [](const JsonValue &v) { return DictionaryEntry::fromJson(v).id; },
         again<DictionaryEntry>()},
        {"dictionary_definition", R"({"i":ID,"t":"go fast"})",
         [](const JsonValue &v) { return DictionaryDefinition::fromJson(v).id; }, again<DictionaryDefinition>()},
        {"dictionary_example", R"({"i":ID,"t":"Run!","tt":"x"})",
         [](const JsonValue &v) { return DictionaryExample::fromJson(v).id; }, again<DictionaryExample>()},
        {"dictionary_preposition", R"({"i":ID,"t":"run up","tt":"x","p":0})",
         [](const JsonValue &v) { return DictionaryPreposition::fromJson(v).id; }, again<DictionaryPreposition>()},
        {"word_form", R"({"i":ID,"t":"ran","ei":1})", [](const JsonValue &v) { return DictionarySteam::fromJson(v).id; },
         again<DictionarySteam>()},
        {"word_form_entry", R"({"i":1,"t":"ran","ei":ID})",
         [](const JsonValue &v) { return *DictionarySteam::fromJson(v).entryId; }, again<DictionarySteam>()},
        {"movie_source_address_order", R"({"o":ID,"c":1,"a":"QUJD"})",
         [](const JsonValue &v) { return MakhzanAddress::fromJson(v).o; }, again<MakhzanAddress>()},
        {"movie_source_address_code", R"({"o":1,"c":ID,"a":"QUJD"})",
         [](const JsonValue &v) { return MakhzanAddress::fromJson(v).code; }, again<MakhzanAddress>()},
        {"download_link_address_code", R"({"a":1,"e":3,"q":"1080p","s":"1 GB","l":"QUJD","t":ID})",
         [](const JsonValue &v) { return DownloadLink::fromJson(v).addressCode; }, again<DownloadLink>()},
        {"presenter", kPresenter, [](const JsonValue &v) { return Presenter::fromJson(v).id; }, again<Presenter>()},
        {"discount_code", kDiscount, [](const JsonValue &v) { return Presenter::fromJson(v).discountCodes[0].id; },
         again<Presenter>()},
        {"link_record", R"({"code":"c","id":ID})", [](const JsonValue &v) { return *VeskLinkModel::fromJson(v).id; },
         again<VeskLinkModel>()},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdCase. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const IdCase &c, std::ostream *os) { *os << c.name; }

class RecordIds : public ::testing::TestWithParam<IdCase>
{
};

TEST_P(RecordIds, ReadAtTheRecordsWidth)
{
    const IdCase &c = GetParam();
    // The steps rule out narrower types: 3000000000 is past the signed 32-bit limit 2147483647,
    // 5000000000000 is past 32 bits altogether, and 9007199254740993 is 2^53 + 1, which a double
    // would round to 9007199254740992.
    for (const qint64 id : {qint64(7), qint64(3000000000), qint64(5000000000000), qint64(9007199254740993)}) {
        const JsonValue json = withId(c.json, QByteArray::number(id));
        qint64 read = 0;
        ASSERT_NO_THROW(read = c.read(json)) << id;
        EXPECT_EQ(read, id);
        EXPECT_EQ(c.read(c.reencode(json)), id) << "encoded and read again";
    }
    // A number past every 64-bit integer is no id.
    EXPECT_THROW(c.read(withId(c.json, "9223372036854775808")), JsonDecodeError);
    // The whole part would fit, so this shows that a fraction is refused and not cut down to
    // 3000000000.
    EXPECT_THROW(c.read(withId(c.json, "3000000000.5")), JsonDecodeError);
}

// The row's name ends the test's name, as in Readers/RecordIds.ReadAtTheRecordsWidth/genre.
// GoogleTest wants it unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Readers, RecordIds, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<IdCase> &info) { return std::string(info.param.name); });

} // namespace
