#include "presentation/base/view_model_release.h"

#include "presentation/base/view_model.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <vector>

namespace {

struct Releases
{
    std::mutex mutex;
    std::vector<std::shared_ptr<ViewModelBase>> waiting;
    bool drainPosted = false;
    bool routineAdded = false;
    // The application's end has begun: nothing is posted any more.
    bool ended = false;
};

// Never destroyed: what is left after the application's end stays reachable to the process's end.
Releases &releases()
{
    static auto *r = new Releases;
    return *r;
}

void drain()
{
    Releases &r = releases();
    std::vector<std::shared_ptr<ViewModelBase>> going;
    {
        std::lock_guard lock(r.mutex);
        going.swap(r.waiting);
        r.drainPosted = false;
    }
    // Out of the lock: a view model's end may let go of another.
    going.clear();
}

// Runs as the application's end begins, before its event queue is torn down.
void atApplicationEnd()
{
    Releases &r = releases();
    for (;;) {
        std::vector<std::shared_ptr<ViewModelBase>> going;
        {
            std::lock_guard lock(r.mutex);
            r.ended = true;
            if (r.waiting.empty())
                return;
            going.swap(r.waiting);
        }
        going.clear();
    }
}

void releaseLater(std::shared_ptr<ViewModelBase> viewModel)
{
    Releases &r = releases();
    QCoreApplication *app = QCoreApplication::instance();
    {
        std::lock_guard lock(r.mutex);
        r.waiting.push_back(std::move(viewModel));
        if (r.ended || !app || std::exchange(r.drainPosted, true))
            return;
        if (!std::exchange(r.routineAdded, true))
            qAddPostRoutine(atApplicationEnd);
    }
    // The posted call holds no view model: dropped unrun at the end, it lets go of nothing.
    QMetaObject::invokeMethod(app, &drain, Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<ViewModelBase> releasedOnTheUiThread(std::shared_ptr<ViewModelBase> viewModel)
{
    if (!viewModel)
        return viewModel;
    ViewModelBase *object = viewModel.get();
    return std::shared_ptr<ViewModelBase>(object, [held = std::move(viewModel)](ViewModelBase *) mutable {
        releaseLater(std::move(held));
    });
}
