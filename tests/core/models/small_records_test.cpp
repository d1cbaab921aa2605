/*
 * Decodes small records from literal JSON, encodes several of them again and compares the exact
 * text. Decoding is strict about required keys and types but takes keys in any order, while
 * encoding writes a fixed order and null for an absent optional. Where the reason for a refusal
 * matters, decodeError runs a decoder on JSON text and gives back the message, which is searched
 * for the offending key. The language lookups and the translated text involve no JSON and are
 * checked directly.
 */
#include "core/models/account_info_model.h"
#include "core/models/language.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/presenter.h"
#include "core/models/remote_config_model.h"
#include "core/models/text_to_speech_voice_model.h"
#include "core/models/translated_text_view_model.h"
#include "core/models/vesk_link_model.h"
#include "json_test_support.h"

TEST(MakhzanBaseInfo, Decoding)
{
    const auto none = MakhzanBaseInfo::fromJson(J(R"({"s": []})"));
    EXPECT_TRUE(none.addresses.isEmpty());
    EXPECT_FALSE(none.serverAddress.has_value());
    EXPECT_EQ(text(none.toJson()), R"({"s":[],"m":null})");

    const auto info = MakhzanBaseInfo::fromJson(J(R"({"s": [{"o":1,"c":7,"a":"QUJD"},{"o":2,"c":8,"a":"REVG"}], "m": "https://ms"})"));
    ASSERT_EQ(info.addresses.size(), 2);
    EXPECT_EQ(info.addresses[1].code, 8);
    EXPECT_EQ(text(info.toJson()), R"({"s":[{"o":1,"c":7,"a":"QUJD"},{"o":2,"c":8,"a":"REVG"}],"m":"https://ms"})");

    auto decode = [](const JsonValue &v) { MakhzanBaseInfo::fromJson(v); };
    // The last column is the part of the message that must name the culprit. A nested error gives
    // a path: an address without its code reads "s"[0]: "c", the key c in element 0 of the list s.
    struct Case { const char *name; const char *json; const char *mentions; };
    for (const Case &c : {Case{"no s", R"({"m": "x"})", "\"s\""}, Case{"s null", R"({"s": null})", "\"s\""},
                          Case{"address without code", R"({"s": [{"o":1,"a":"x"}]})", "\"s\"[0]: \"c\""},
                          Case{"code as text", R"({"s": [{"o":1,"c":"7","a":"x"}]})", "\"c\""},
                          Case{"m as number", R"({"s": [], "m": 3})", "\"m\""}}) {
        const QString msg = decodeError(decode, c.json);
        EXPECT_TRUE(msg.contains(c.mentions)) << c.name << ": " << msg.toStdString();
    }
}

TEST(RemoteConfig, Decoding)
{
    const auto plain = RemoteConfigModel::fromJson(J(R"({"vc": 12, "fu": false})"));
    EXPECT_EQ(plain.vc, 12);
    EXPECT_FALSE(plain.ms || plain.um || plain.uu);
    EXPECT_EQ(text(plain.toJson()), R"({"vc":12,"fu":false,"um":null,"ms":null,"uu":null})");

    const auto full = RemoteConfigModel::fromJson(J(R"({"uu":"https://up","ms":{"m":"msg","t":"title"},"um":"update!","fu":true,"vc":3})"));
    ASSERT_TRUE(full.ms.has_value());
    EXPECT_FALSE(full.ms->i.has_value());
    EXPECT_EQ(text(full.toJson()), R"({"vc":3,"fu":true,"um":"update!","ms":{"t":"title","m":"msg","i":null},"uu":"https://up"})");
    // The message's text form is compact JSON, as the preferences keep it.
    EXPECT_EQ(full.ms->toString(), R"({"t":"title","m":"msg","i":null})");
    EXPECT_EQ(RemoteConfigMessageModel::fromJson(JsonValue::parse(full.ms->toString())).t, "title");

    // Each text breaks one rule: no "vc", no "fu", a fractional number, 0 for a boolean, a message
    // without "m", and a message that is not an object. "ms" may be absent, but once there it must
    // decode in full.
    for (const char *bad : {R"({"fu": true})", R"({"vc": 1})", R"({"vc": 1.5, "fu": true})", R"({"vc": 1, "fu": 0})",
                            R"({"vc": 1, "fu": true, "ms": {"t": "x"}})", R"({"vc": 1, "fu": true, "ms": "x"})"})
        EXPECT_THROW(RemoteConfigModel::fromJson(J(bad)), JsonDecodeError) << bad;
}

TEST(Presenter, DecodingAndEquality)
{
    const char *json = R"({"i":1,"ci":"c1","n":"Sara","bs":"IR12","bn":"Sara K","m":"0912","e":null,"tc":3,"te":4,)"
                       R"("tn":1500000,"td":"2024-01-02T03:04:05.678901Z","d":[{"i":9,"c":"SARA10","o":20,"b":10,"m":"https://ms","p":0,"e":true}]})";
    const Presenter p = Presenter::fromJson(J(json));
    EXPECT_EQ(p.unsettledIncome, 1500000);
    // QTime stops at milliseconds, so of .678901 this field holds .678. The exact match with the
    // input text further down therefore needs more than td: the record has to keep the other 901
    // microseconds as well.
    EXPECT_EQ(p.td, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    ASSERT_EQ(p.discountCodes.size(), 1);
    EXPECT_TRUE(p.discountCodes[0].e);
    // Key order and the date-time's microseconds survive re-encoding.
    EXPECT_EQ(text(p.toJson()), json);
    EXPECT_EQ(Presenter::fromJson(p.toJson()), p);

    Presenter other = p;
    // The share goes from 20 to 21 inside the list, so equality has to reach into the discount
    // codes.
    other.discountCodes[0].presenterShare = 21;
    EXPECT_NE(other, p);
    other = p;
    other.email = QString("a@b");
    EXPECT_NE(other, p);

    auto decode = [](const JsonValue &v) { Presenter::fromJson(v); };
    JsonValue bad = J(json);
    bad.insert("td", "yesterday");
    EXPECT_TRUE(decodeError(decode, bad.toJsonText().constData()).contains("\"td\""));
    // 1704164645 is the sample's moment in Unix seconds, still refused because the date-time must
    // be text.
    bad.insert("td", 1704164645);
    EXPECT_TRUE(decodeError(decode, bad.toJsonText().constData()).contains("\"td\""));
    // These are the sample's top-level keys except "e", which is null there. A new required key
    // belongs in this list too, or its absence goes untested.
    for (const char *key : {"i", "ci", "n", "bs", "bn", "m", "tc", "te", "tn", "td", "d"}) {
        JsonValue missing = JsonValue::object();
        const JsonValue whole = J(json);
        for (const auto &[k, v] : whole.toObject())
            if (k != key)
                missing.insert(k, v);
        const QString msg = decodeError(decode, missing.toJsonText().constData());
        EXPECT_TRUE(msg.contains(QString("\"%1\"").arg(key))) << key << ": " << msg.toStdString();
    }
    JsonValue badCode = J(json);
    badCode.insert("d", J(R"([{"i":9,"c":"X","o":20,"b":10,"m":"","p":0}])"));
    EXPECT_TRUE(decodeError(decode, badCode.toJsonText().constData()).contains("\"d\"[0]: \"e\""));
}

TEST(TextToSpeechVoice, CodecAndTextForm)
{
    const auto v = TextToSpeechVoiceModel::fromJson(J(R"({"name":"Kate","gender":"female","locale":"en-GB","age":3})"));
    EXPECT_EQ(v.locale, "en-GB");
    EXPECT_EQ(v.name, "Kate");
    // The text form holds locale and name alone, with locale first whatever the input order. The
    // extra gender and age raise no error and do not show up here.
    EXPECT_EQ(v.toString(), R"({"locale":"en-GB","name":"Kate"})");
    EXPECT_EQ(TextToSpeechVoiceModel::fromMap({{"name", "x"}, {"locale", "fa-IR"}, {"gender", 1}}).locale, "fa-IR");
    EXPECT_THROW(TextToSpeechVoiceModel::fromMap({{"name", "x"}}), JsonDecodeError);
    EXPECT_THROW(TextToSpeechVoiceModel::fromJson(J(R"({"locale":"en-US"})")), JsonDecodeError);
    EXPECT_THROW(TextToSpeechVoiceModel::fromJson(J(R"({"locale":"en-US","name":5})")), JsonDecodeError);
}

TEST(Languages, ConstantsAndLookup)
{
    const QList<Language> all = Languages::getAll();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], Language(1, "fa", QString::fromUtf8("فارسی"), "fa-IR", true));
    EXPECT_EQ(all[1], Language(2, "en", "English", "en-US", false));
    EXPECT_EQ(Languages::getByLanguageCode("fa"), Languages::persian());
    EXPECT_EQ(Languages::getByLanguageCode("en"), Languages::english());
    // The lookup is case-sensitive and has no fallback language: "FA" and an empty code both give
    // an absent value, which a caller has to handle.
    EXPECT_FALSE(Languages::getByLanguageCode("FA").has_value());
    EXPECT_FALSE(Languages::getByLanguageCode("").has_value());
    EXPECT_EQ(Languages::getNatives().result(), QList<Language>{Languages::persian()});
    EXPECT_EQ(Languages::getLearnings().result(), QList<Language>{Languages::english()});
}

TEST(SmallRecords, LinkAccountAndTranslation)
{
    const auto link = VeskLinkModel::fromJson(J(R"({"image":"/i.jpg","code":"play","id":4})"));
    EXPECT_EQ(text(link.toJson()), R"({"code":"play","id":4,"video":null,"image":"/i.jpg"})");
    EXPECT_THROW(VeskLinkModel::fromJson(J(R"({"id":4})")), JsonDecodeError);
    EXPECT_THROW(VeskLinkModel::fromJson(J(R"({"code":"x","id":"4"})")), JsonDecodeError);

    const AccountInfoModel account("Ali", QString("0912"), std::nullopt, "eyJ.secret.token");
    EXPECT_EQ(text(account.toJson()), R"({"name":"Ali","mobile":"0912","email":null,"jwtToken":"eyJ.secret.token"})");
    // The JSON form just above writes the token in full, while this form must leave it out, so the
    // two cannot stand in for each other in messages or logs.
    EXPECT_FALSE(account.toString().contains("secret"));

    TranslatedTextViewModel pending("Hello");
    // Without a translation the model counts as pending. Equality takes the translation into
    // account, so the same text with and without one differs.
    EXPECT_TRUE(pending.isPending());
    EXPECT_NE(pending, TranslatedTextViewModel("Hello", QString("سلام")));
}
