/*
 * Builds records from fixed dates and compares their JSON character for character, so a renamed
 * key, a changed default or a new key order fails here.
 */
#include "core/models/leitner_word.h"
#include "core/models/saved_word_category.h"
#include "json_test_support.h"

TEST(LeitnerWord, NewWordEncodesInKeyOrder)
{
    // The 65 milliseconds must come out as .065, and a local time carries no zone suffix.
    const QDateTime made(QDate(2024, 3, 5), QTime(9, 8, 7, 65), Qt::LocalTime);
    const LeitnerWord w = LeitnerWord::build("apple", 12, made);
    EXPECT_EQ(text(w.toJson()),
              R"({"id":0,"step":1,"wrongCount":0,"entryTitle":"apple","dateEnterStep":"2024-03-05T09:08:07.065","entryId":12})");
    EXPECT_EQ(w.toString(), "{id: 0, step: 1, wrongCount: 0, entryTitle: apple, dateEnterStep: 2024-03-05T09:08:07.065, entryId: 12}");
    // A UTC date-time ends in Z.
    LeitnerWord utc = w;
    utc.dateEnterStep = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7), Qt::UTC);
    EXPECT_EQ(utc.toJson()["dateEnterStep"].toString(), "2024-03-05T09:08:07.000Z");
}

TEST(SavedWordCategory, Encoding)
{
    const SavedWordCategory none("no category", SavedWordCategory::kDefaultCategoryViewOrder);
    EXPECT_EQ(text(none.toJson()), R"({"id":0,"name":"no category","words":[],"viewOrder":1})");

    SavedWordCategory c("verbs", SavedWordCategory::kAddedCategoryViewOrder);
    // The saved word's id and entryId both come out as 7, while the Leitner word above keeps id 0
    // and holds its 12 in entryId alone.
    c.words << SavedWord::build("run", 7, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime));
    EXPECT_EQ(text(c.toJson()),
              R"({"id":0,"name":"verbs","words":[{"id":7,"viewOrder":0,"wrongCount":0,"entryTitle":"run","entryId":7,)"
              R"("dateSaved":"2023-12-31T23:59:59.999"}],"viewOrder":2})");
}
