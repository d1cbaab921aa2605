// Where the window opens in a screen's work area: a short or narrow work area
// (a task bar, a small display) must not put the frameless window's title bar,
// its only move and close control, off the screen.
#include "app/start_up.h"

#include <gtest/gtest.h>

TEST(FirstGeometry, FitsTheWorkAreaAndKeepsTheTitleBarOnScreen)
{
    struct Case
    {
        const char *name;
        QRect area;
        QRect expected;
    };
    const QSize wanted(900, 680);
    const QSize minimum(560, 440);
    const Case cases[] = {
        {"room for the whole window: centred", {0, 0, 1280, 800}, {190, 60, 900, 680}},
        {"a work area beside a panel: centred in it", {1920, 30, 1280, 770}, {2110, 75, 900, 680}},
        {"a short work area: as high as it, from its top", {0, 40, 1366, 600}, {233, 40, 900, 600}},
        {"a narrow one: as wide as it", {0, 0, 800, 700}, {0, 10, 800, 680}},
        {"smaller than the minimum: the minimum, from the area's corner", {100, 50, 500, 400}, {100, 50, 560, 440}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartUp::firstGeometry(wanted, minimum, c.area), c.expected);
    }
}
