/*
 * Hands one job at a time to a helper thread through flags under one mutex; `running` stays true
 * from start until the job has returned or thrown.
 */
#include "core/side_task.h"

#include <utility>

SideTask::SideTask() : helper([this] { serve(); }) {}

SideTask::~SideTask() {
    {
        const std::lock_guard lock(mutex);
        closing = true;
    }
    changed.notify_all();
    helper.join();
}

void SideTask::start(std::function<void()> next) {
    {
        const std::lock_guard lock(mutex);
        job = std::move(next);
        running = true;
    }
    changed.notify_all();
}

void SideTask::wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !running; });
    // Emptied as it is thrown, so a second wait does not throw it again.
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

void SideTask::serve() {
    std::unique_lock lock(mutex);
    for (;;) {
        // A job started before the close still runs.
        changed.wait(lock, [this] { return running || closing; });
        if (!running) return;
        std::function<void()> now = std::move(job);
        lock.unlock();
        std::exception_ptr thrown;
        try {
            now();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure = thrown;
        running = false;
        // The mutex stays held until `now` is destroyed, so a waiter returns only once the job's
        // captures are gone.
        changed.notify_all();
    }
}
