#include "widget/common/double_back_to_close_app_state.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each step: whether the route handles the press itself, whether the note is
// still up, and what the press must do.
struct Step
{
    bool routeHasLocalHistory;
    bool noteClosedBefore;
    bool expectNote;     // the note is shown
    bool expectCanLeave; // the next press leaves
};

struct Case
{
    const char *name;
    std::vector<Step> steps;
};

TEST(DoubleBackToCloseApp, BackPressesInTurn)
{
    const Case cases[] = {
        {"second press while the note is up", {{false, false, true, false}, {false, false, false, true}}},
        {"the note closed in between: shown again", {{false, false, true, false}, {false, true, true, false}}},
        {"the route handles the press", {{true, false, false, true}}},
        {"leaving is never taken back", {{false, false, true, false}, {false, false, false, true},
                                         {false, true, false, true}}},
    };
    for (const Case &c : cases) {
        DoubleBackToCloseAppState state;
        QSignalSpy notes(&state, &DoubleBackToCloseAppState::showNote);
        int shown = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            if (s.noteClosedBefore)
                state.noteClosed();
            const bool note = state.backPressed(s.routeHasLocalHistory);
            shown += note ? 1 : 0;
            EXPECT_EQ(note, s.expectNote) << c.name << " step " << i;
            EXPECT_EQ(state.canLeave(), s.expectCanLeave) << c.name << " step " << i;
        }
        EXPECT_EQ(notes.count(), shown) << c.name;
    }
}

} // namespace
