#pragma once

#include <memory>

class ViewModelBase;

// The same view model behind a reference whose end, on whatever thread and whoever drops it,
// destroys the view model on the UI thread once the current event is done, and never inside the
// application's own teardown of its event queue: that teardown deletes what is left in the queue
// while it holds the queue's lock, and a view model destroyed there with an answer still queued
// for it (a store future finishing on its I/O thread) would wait for that lock for ever. What is
// still waiting when the application ends is released as the application's end begins; a view
// model let go later still (by an event left in the queue) is left to the end of the process.
std::shared_ptr<ViewModelBase> releasedOnTheUiThread(std::shared_ptr<ViewModelBase> viewModel);
