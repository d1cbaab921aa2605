/*
 * Checks how a JSON envelope becomes a Result, and how results and failures are built and compared
 * in code. Result::fromJson reads the envelope's own keys and relies on a converter from the
 * caller for "v", so one envelope reader serves single records, lists and Empty. Success and the
 * presence of a value are separate facts, and either may occur without the other. The last test
 * turns to an either type, with a shared failure on the left and tokens on the right.
 */
#include "core/models/account_response_models.h"
#include "core/models/dictionary_entry.h"
#include "core/models/result.h"
#include "json_test_support.h"

TEST(Result, EnvelopeCases)
{
    struct Case {
        const char *name;
        const char *json;
        bool fails;
        bool hasValue;
        bool isSuccess;
        const char *message; // nullptr: absent
    };
    // Only "i" is required, and it must be a real boolean: 1 is refused. A null "v" counts as
    // absent, but one that is there and cannot be read fails the whole envelope, as when the
    // entry's id is the text "1".
    const Case cases[] = {
        {"only i", R"({"i": true})", false, false, true, nullptr},
        {"v null", R"({"v": null, "i": true, "m": "ok"})", false, false, true, "ok"},
        {"value and message", R"({"v": {"i": 1, "t": "a"}, "m": "done", "i": false})", false, true, false, "done"},
        {"m null", R"({"v": {"i": 1, "t": "a"}, "m": null, "i": true})", false, true, true, nullptr},
        {"i missing", R"({"v": {"i": 1, "t": "a"}})", true, false, false, nullptr},
        {"i null", R"({"i": null})", true, false, false, nullptr},
        {"i not boolean", R"({"i": 1})", true, false, false, nullptr},
        {"m not text", R"({"m": 5, "i": true})", true, false, false, nullptr},
        {"v unreadable", R"({"v": {"i": "1", "t": "a"}, "i": true})", true, false, false, nullptr},
        {"v not an object", R"({"v": [1], "i": true})", true, false, false, nullptr},
        {"not an object", R"([])", true, false, false, nullptr},
    };
    for (const Case &c : cases) {
        const JsonValue env = J(c.json);
        if (c.fails) {
            EXPECT_THROW(Result<DictionaryEntry>::fromJson(env, recordConverter<DictionaryEntry>()), JsonDecodeError) << c.name;
            continue;
        }
        const auto r = Result<DictionaryEntry>::fromJson(env, recordConverter<DictionaryEntry>());
        EXPECT_EQ(r.value.has_value(), c.hasValue) << c.name;
        EXPECT_EQ(r.isSuccess, c.isSuccess) << c.name;
        // No row carries a code, and decoding must leave it unset rather than fill one in, such as
        // the 200 that succeeded() gives.
        EXPECT_FALSE(r.code.has_value()) << c.name;
        EXPECT_EQ(r.message.has_value(), c.message != nullptr) << c.name;
        if (c.message)
            EXPECT_EQ(*r.message, c.message) << c.name;
    }
}

TEST(Result, ListAndEmptyValues)
{
    const auto list = Result<QList<DictionarySteam>>::fromJson(J(R"({"v": [{"i":1,"t":"a"},{"i":2,"t":"b"}], "i": true})"),
                                                               listConverter<DictionarySteam>());
    ASSERT_TRUE(list.value.has_value());
    ASSERT_EQ(list.value->size(), 2);
    EXPECT_EQ(list.value->at(1).text, "b");
    // A null list is an absent value, not an empty list.
    const auto nullList = Result<QList<DictionarySteam>>::fromJson(J(R"({"v": null, "i": true})"), listConverter<DictionarySteam>());
    EXPECT_FALSE(nullList.value.has_value());
    // The element has no "t", and one unreadable element fails the whole list instead of being
    // left out of it.
    EXPECT_THROW(Result<QList<DictionarySteam>>::fromJson(J(R"({"v": [{"i":1}], "i": true})"), listConverter<DictionarySteam>()),
                 JsonDecodeError);
    EXPECT_THROW(Result<QList<DictionarySteam>>::fromJson(J(R"({"v": {}, "i": true})"), listConverter<DictionarySteam>()),
                 JsonDecodeError);

    const auto empty = Result<Empty>::fromJson(J(R"({"v": {}, "i": true})"), emptyConverter());
    EXPECT_TRUE(empty.isSuccess);
    EXPECT_TRUE(empty.value.has_value());
    EXPECT_EQ(text(Empty().toJson()), "{}");
    EXPECT_TRUE(Result<Empty>::fromJson(J(R"({"v": {"x": [1]}, "i": true})"), emptyConverter()).value.has_value());
}

TEST(Result, RepositoryCombinations)
{
    const auto ok = Result<QString>::succeeded(QString());
    EXPECT_TRUE(ok.isSuccess);
    EXPECT_EQ(ok.code, 200);
    // A null QString equals an empty one in Qt, so this holds for the QString() passed in, but the
    // optional itself must be filled.
    EXPECT_EQ(ok.value, QString(""));
    const auto caught = Result<int>::caught();
    EXPECT_FALSE(caught.isSuccess);
    EXPECT_EQ(caught.code, 601);
    EXPECT_FALSE(caught.value || caught.message);
    const Result<Empty> inner(std::nullopt, false, 7, QString("no"));
    // Carries a failure over to a result of another value type: the code 7 and the message "no" go
    // across, and there is no value to convert.
    const auto copied = Result<int>::failedFrom(inner);
    EXPECT_EQ(copied.code, 7);
    EXPECT_EQ(copied.message, QString("no"));
    EXPECT_FALSE(copied.isSuccess);
}

TEST(Failure, ComparesByKindAndCode)
{
    EXPECT_EQ(LogicalFailure(702), LogicalFailure(702));
    EXPECT_NE(LogicalFailure(), LogicalFailure(702));
    EXPECT_EQ(LogicalFailure(), LogicalFailure());
    EXPECT_EQ(UnExpectedFailure(), UnExpectedFailure());
    // The casts make the comparison run between two references to the base, where the difference
    // in kind must be enough to make them unequal.
    EXPECT_NE(static_cast<const Failure &>(UnExpectedFailure()), static_cast<const Failure &>(LogicalFailure()));

    const auto refused = RefreshAuthTokenEither::left(std::make_shared<LogicalFailure>(LogicalFailure::kNoStoredCredentialsCode));
    EXPECT_TRUE(refused.isLeft());
    // The left side holds a pointer, so it is dereferenced to compare by kind and code instead of
    // by address.
    EXPECT_EQ(*refused.leftValue(), LogicalFailure(702));
    ResponseModelRefreshAuthToken tokens;
    tokens.jwtToken = "j";
    const auto renewed = RefreshAuthTokenEither::right(tokens);
    EXPECT_TRUE(renewed.isRight());
    EXPECT_EQ(renewed.fold([](const FailurePtr &) { return QString(); }, [](const auto &t) { return t.jwtToken; }), "j");
}
