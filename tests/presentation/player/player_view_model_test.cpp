/*
 * Tests the player's view model, the filter for video addresses and the clean-up of word tip
 * descriptions, with no video or window involved. The sentence tests load a list of sentences into
 * a fresh view model, move it with refreshSubtitle or goFirstSentence, and then read the current
 * sentence or ask for the neighbouring start times. That order matters, because the steps are
 * measured from what the last move chose. The address and description tests call static functions
 * and share no state with the rest. Case tables drive the rules with many boundaries, and plain
 * tests cover sequences of calls.
 */
#include "page/player/player_view_model.h"
#include "page/player/video_address.h"
#include "widget/video_play/word_tip_style.h"

#include <gtest/gtest.h>

#include <optional>

// The catalogue player's sentence rules and the checks of what it is handed.
namespace {

// The texts are built from the number, so sentence(2, 2000, 4000) carries "en 2" and "fa 2" and
// can be told apart in a failure.
VeskSentence sentence(int p, int start, int end)
{
    return VeskSentence(p, start, end, QStringLiteral("en %1").arg(p), QStringLiteral("fa %1").arg(p));
}

// A view model holding a subtitle of these sentences.
std::unique_ptr<PlayerViewModel> withSentences(const QList<VeskSentence> &sentences)
{
    auto vm = std::make_unique<PlayerViewModel>(PlayerData{}, nullptr, nullptr);
    PlayerData data;
    VeskSubtitle subtitle;
    subtitle.sentences = sentences;
    data.subtitle = subtitle;
    // The view model starts with a record that has no subtitle, and this replaces the whole
    // record. No sentence has been chosen yet, so a test has to call refreshSubtitle or
    // goFirstSentence before it reads the current one.
    vm->publishVariant(QVariant::fromValue(data));
    return vm;
}

struct PositionCase
{
    const char *name;
    QList<VeskSentence> sentences;
    qint64 atMs; // position less delay
    int expected; // position number, -1 for the empty sentence
};

// The end of the first equals the start of the second, so 2000 shows which of the two owns a
// shared boundary.
const QList<VeskSentence> twoTouching{sentence(1, 0, 2000), sentence(2, 2000, 4000)};
// Sentence 2 lies wholly inside sentence 1, and 5000 to 6000 is a gap.
const QList<VeskSentence> nested{sentence(1, 0, 5000), sentence(2, 1000, 3000), sentence(3, 6000, 7000)};
// The first two share a start but not an end, so at 1500 both hold the position and list order has
// to decide.
const QList<VeskSentence> equalStarts{sentence(1, 1000, 3000), sentence(2, 1000, 2500), sentence(3, 4000, 5000)};
const QList<VeskSentence> spaced{sentence(1, 1000, 2000), sentence(2, 3000, 4000), sentence(3, 5000, 6000)};

class Position : public ::testing::TestWithParam<PositionCase> {};

// A sentence holds its start but not its end: in twoTouching 1999 gives 1, 2000 gives 2 and 4000
// gives none. Where several hold the position the latest start wins, so nested gives 2 at 2000 but
// falls back to 1 at 4000, once the inner one has ended.
TEST_P(Position, selectsTheLatestStartedSentenceHoldingIt)
{
    const PositionCase &c = GetParam();
    auto vm = withSentences(c.sentences);
    vm->refreshSubtitle(c.atMs);
    EXPECT_EQ(vm->value().currentSentence.position, c.expected);
    // The number -1 alone is not enough here: the record must also report itself as the empty
    // sentence.
    if (c.expected == -1)
        EXPECT_TRUE(vm->value().currentSentence.isEmptySentence());
}

INSTANTIATE_TEST_SUITE_P(
    PlayerViewModel, Position,
    ::testing::Values(PositionCase{"endBelongsToTheNext", twoTouching, 2000, 2},
                      PositionCase{"lastEndSelectsNone", twoTouching, 4000, -1},
                      PositionCase{"justBeforeAnEnd", twoTouching, 1999, 1},
                      PositionCase{"zero", twoTouching, 0, 1},
                      // A delay of +500 at 2300 ms reads the subtitle at 1800 ms.
                      PositionCase{"delayedBy500", twoTouching, 2300 - 500, 1},
                      PositionCase{"negative", twoTouching, -500, -1},
                      PositionCase{"nestedInner", nested, 2000, 2},
                      PositionCase{"nestedOuterAfterInner", nested, 4000, 1},
                      PositionCase{"nestedBeforeInner", nested, 500, 1},
                      PositionCase{"equalStartsFirstInList", equalStarts, 1500, 1},
                      PositionCase{"betweenCues", spaced, 2500, -1}),
    [](const auto &info) { return std::string(info.param.name); });

struct StepCase
{
    const char *name;
    QList<VeskSentence> sentences;
    std::optional<qint64> atMs; // none: the first sentence was chosen without a position
    std::optional<qint64> next;
    std::optional<qint64> prev;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

// With a current sentence, steps count from its start, not from the position: in spaced, 3500 lies
// in the sentence starting at 3000, so previous is 1000 and not 3000. In a gap they count from the
// position, so 2500 gives 3000 and 1000. The neighbour must start strictly later or earlier, which
// is why equalStarts at 1500 skips the twin at 1000 and goes to 4000.
TEST_P(Steps, nextAndPreviousStarts)
{
    const StepCase &c = GetParam();
    auto vm = withSentences(c.sentences);
    if (c.atMs)
        vm->refreshSubtitle(*c.atMs);
    else
        vm->goFirstSentence();
    EXPECT_EQ(vm->getNextSentenceStartTime(), c.next);
    EXPECT_EQ(vm->getPrevSentenceStartTime(), c.prev);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerViewModel, Steps,
    ::testing::Values(StepCase{"beforeTheFirst", spaced, 0, 1000, std::nullopt},
                      StepCase{"betweenCuesMidFilm", spaced, 2500, 3000, 1000},
                      StepCase{"inside", spaced, 3500, 5000, 1000},
                      StepCase{"first", spaced, 1500, 3000, std::nullopt},
                      StepCase{"last", spaced, 5500, std::nullopt, 3000},
                      StepCase{"pastTheEnd", spaced, 7000, std::nullopt, 5000},
                      StepCase{"startingAtZero", twoTouching, 0, 2000, std::nullopt},
                      StepCase{"equalStartsAreSkipped", equalStarts, 1500, 4000, std::nullopt},
                      StepCase{"fromTheOuterOfNested", nested, 0, 1000, std::nullopt},
                      StepCase{"fromTheInnerOfNested", nested, 1000, 6000, 0},
                      StepCase{"noVideoFirstSentence", spaced, std::nullopt, 3000, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// In nested the starts are 0, 1000 and 6000. Stepping to 1000 must select the inner sentence 2
// although sentence 1 still holds that time; otherwise the next step would return 1000 again and
// the walk would stick.
TEST(PlayerViewModelSteps, withoutAVideoStepsFollowTheStartSteppedTo)
{
    auto vm = withSentences(nested);
    vm->goFirstSentence();
    // Each step lands where the screen puts it without a video: the sentence holding the start.
    QList<int> visited{vm->value().currentSentence.position};
    // Two steps reach the last sentence. The limit of four ends the loop even if stepping stops
    // advancing, and the surplus entries then fail the comparison.
    for (int i = 0; i < 4; ++i) {
        const auto t = vm->getNextSentenceStartTime();
        if (!t)
            break;
        vm->refreshSubtitle(*t);
        visited << vm->value().currentSentence.position;
    }
    EXPECT_EQ(visited, (QList<int>{1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        const auto t = vm->getPrevSentenceStartTime();
        if (!t)
            break;
        vm->refreshSubtitle(*t);
        visited << vm->value().currentSentence.position;
    }
    EXPECT_EQ(visited, (QList<int>{1, 2, 3, 2, 1}));
}

TEST(PlayerViewModelSteps, firstSentenceByNumberAndNothingWithoutSubtitle)
{
    // The list is out of order on purpose: taking its front would give sentence 2.
    auto vm = withSentences({sentence(2, 3000, 4000), sentence(1, 1000, 2000)});
    vm->goFirstSentence();
    EXPECT_EQ(vm->value().currentSentence.position, 1);

    // A subtitle with no sentences differs from having no subtitle, which is tried below; both
    // must yield the empty sentence and no next start.
    auto empty = withSentences({});
    empty->goFirstSentence();
    EXPECT_TRUE(empty->value().currentSentence.isEmptySentence());
    EXPECT_EQ(empty->getNextSentenceStartTime(), std::nullopt);

    PlayerViewModel none(PlayerData{}, nullptr, nullptr);
    none.goFirstSentence();
    none.refreshSubtitle(1000);
    EXPECT_TRUE(none.value().currentSentence.isEmptySentence());
    EXPECT_EQ(none.getNextSentenceStartTime(), std::nullopt);
    EXPECT_EQ(none.getPrevSentenceStartTime(), std::nullopt);
}

TEST(PlayerViewModelState, delayStepsAndLoadingMessage)
{
    PlayerViewModel vm(PlayerData{}, nullptr, nullptr);
    int changes = 0;
    vm.addListener([&] { ++changes; });
    // One step is 500 ms and the delay may go below zero; the return value is the new delay.
    EXPECT_EQ(vm.changeSubtitleDelay(false), -500);
    EXPECT_EQ(vm.changeSubtitleDelay(false), -1000);
    EXPECT_EQ(vm.changeSubtitleDelay(true), -500);
    EXPECT_EQ(vm.value().subtitleDelayMilis, -500);
    vm.setLoadingMessage(true, QStringLiteral("x"));
    EXPECT_TRUE(vm.value().isLoading);
    EXPECT_EQ(vm.value().loadingMessage, QStringLiteral("x"));
    // Three delay changes and one loading message make four notifications.
    EXPECT_EQ(changes, 4);
    // An equal record is not published again; the second flag stays clear.
    vm.setLoadingMessage(true, QStringLiteral("x"));
    // With no subtitle there is nothing to select, so the record stays equal and listeners are not
    // called.
    vm.refreshSubtitle(0);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(vm.value().isEmpty);
}

TEST(PlayerViewModelState, describedTipsOnly)
{
    VeskSentence s = sentence(1, 0, 1000);
    // Both words have a tip, but the second has no description, so it counts in currentWordTips
    // and is left out of describedWordTips.
    s.wordTips = {WordTip(QStringLiteral("go"), 0, 0, QStringLiteral("<p>to move</p>")),
                  WordTip(QStringLiteral("on"), 1, 1, std::nullopt)};
    auto vm = withSentences({s});
    vm->refreshSubtitle(10);
    EXPECT_EQ(vm->value().currentWordTips().size(), 2);
    // Stops the test here on a wrong size, since first() on an empty list is invalid.
    ASSERT_EQ(vm->value().describedWordTips().size(), 1);
    EXPECT_EQ(vm->value().describedWordTips().first().toMap().value(QStringLiteral("wt")).toString(),
              QStringLiteral("go"));
}

struct AddressCase
{
    const char *address;
    bool accepted;
};

class Address : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Address, onlyNetworkStreamsWithAHost)
{
    const AddressCase &c = GetParam();
    const auto address = VideoAddress::networkAddress(QString::fromUtf8(c.address));
    EXPECT_EQ(address.has_value(), c.accepted) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    VideoAddress, Address,
    ::testing::Values(AddressCase{"https://cdn.example.org/films/a.mp4", true},
                      AddressCase{"http://127.0.0.1:8080/a.mkv?token=x", true},
                      AddressCase{"HTTPS://cdn.example.org/a.m3u8", true},
                      AddressCase{"/etc/passwd", false}, AddressCase{"file:///x", false},
                      AddressCase{"C:\\a.mp4", false}, AddressCase{"c:/a.mp4", false},
                      AddressCase{"edl://x", false}, AddressCase{"fd://0", false},
                      AddressCase{"memory://x", false}, AddressCase{"av://lavfi:testsrc", false},
                      AddressCase{"lavf://x", false}, AddressCase{"http:///nohost", false},
                      AddressCase{"https:relative", false}, AddressCase{"", false},
                      AddressCase{"   ", false}, AddressCase{"ftp://h/a.mp4", false}),
    [](const auto &info) {
        std::string name;
        // GoogleTest takes letters, digits and underscores in a case name, so other characters
        // become underscores. The cast is needed because std::isalnum is undefined for negative
        // char values.
        for (const char ch : std::string(info.param.address))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        // Different addresses can collapse to the same name, and duplicates are rejected, so the
        // index is appended. The one empty address needs no index.
        return name.empty() ? std::string("empty") : name + std::to_string(info.index);
    });

struct DescriptionCase
{
    const char *name;
    const char *description;
    std::vector<const char *> kept;
    std::vector<const char *> gone;
};

class Description : public ::testing::TestWithParam<DescriptionCase> {};

// Tags outside the kept set vanish but their text stays, as with the link's "go"; script and style
// lose their content too. A style attribute is rebuilt from its accepted parts, so "color: blue;
// font-size:90px" becomes "color:blue;", and it is dropped altogether when nothing is left, giving
// a bare <p>.
TEST_P(Description, keepsTextTagsDirectionAndColourOnly)
{
    const DescriptionCase &c = GetParam();
    const QString html = WordTipStyle::descriptionHtml(QString::fromUtf8(c.description));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>")) && html.endsWith(QStringLiteral("</html>")));
    // Kept fragments must match exactly, including the rewritten attributes.
    for (const char *k : c.kept)
        EXPECT_TRUE(html.contains(QString::fromUtf8(k))) << html.toStdString() << " lacks " << k;
    // Letter case is ignored here so that a surviving <IMG is caught by "img".
    for (const char *g : c.gone)
        EXPECT_FALSE(html.contains(QString::fromUtf8(g), Qt::CaseInsensitive)) << html.toStdString() << " has " << g;
}

INSTANTIATE_TEST_SUITE_P(
    WordTipStyle, Description,
    ::testing::Values(
        DescriptionCase{"direction", "<p dir=\"rtl\">سلام <b>x</b></p>",
                        {"<p dir=\"rtl\" style=\"direction:rtl;\">", "<b>x</b>", "سلام"}, {}},
        DescriptionCase{"colour", "<font color=\"#ff0000\">r</font><span style=\"color: blue; font-size:90px\">b</span>",
                        {"<font color=\"#ff0000\">r</font>", "<span style=\"color:blue;\">b</span>"}, {"font-size"}},
        DescriptionCase{"image", "a<img src=\"http://h/i.png\">b<IMG SRC=x>", {"ab"}, {"img", "src", "http"}},
        DescriptionCase{"backgroundAttribute", "<table background=\"http://h/b.png\"><tr><td bgcolor=red>c</td></tr></table>",
                        {"c"}, {"background", "table", "http"}},
        DescriptionCase{"cssUrl", "<p style=\"background-image:url(http://h/u.png);color:url(http://h/c)\">t</p>",
                        {"<p>t</p>"}, {"url(", "http"}},
        DescriptionCase{"link", "<a href=\"http://h/x\">go</a> <link rel=stylesheet href=\"http://h/s.css\">",
                        {"go"}, {"href", "<a", "link", "http"}},
        DescriptionCase{"scriptAndStyle", "<script>alert(1)</script><style>p{background:url(http://h)}</style>ok",
                        {"ok"}, {"alert", "url(", "<style", "<script"}},
        DescriptionCase{"strayBrackets", "1 < 2 and 3 > 2", {"1 &lt; 2 and 3 &gt; 2"}, {}},
        DescriptionCase{"colourMayNotHideAUrl", "<font color=\"url(http://h)\">x</font>", {"<font>x</font>"}, {"http"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
