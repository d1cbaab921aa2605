#pragma once

// How long a test waits for a speech engine to be made. Each test process's engine asks the one
// speech daemon of the run for its thousands of voices, on a thread that yields to every other
// (it runs at a lower priority): beside other tests on cores that are all busy, that takes a
// minute or more.
inline constexpr int kEngineReadyMs = 300000;
