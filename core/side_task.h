// A helper thread that runs one job at a time beside the caller's own work: the caller starts a
// job, does its part, and waits for the job before touching what the job uses. Folds over the
// same piece (a load's counts and digest beside its insertion) then take the longest of them
// rather than their sum.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class SideTask {
  public:
    SideTask();
    ~SideTask();  // waits for a job still running
    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;

    // Runs `job` on the helper. The job started before must have been waited for.
    void start(std::function<void()> job);
    // Until the job started last has ended; throws what it threw.
    void wait();

  private:
    void serve();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    bool running = false;
    bool closing = false;
    std::exception_ptr failure;
    std::thread helper;  // last: started once everything it reads is made
};
