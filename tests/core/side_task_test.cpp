/*
 * Checks that a SideTask runs its jobs off the calling thread, and that both wait() and the end of
 * its scope let a started job finish.
 */
#include "core/side_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

namespace {

TEST(SideTask, RunsEachJobOnItsOwnThreadBesideTheCaller) {
    SideTask side;
    const std::thread::id caller = std::this_thread::get_id();
    // Plain, not atomic: the test relies on wait() to order the job's writes before the caller's
    // next step.
    long long sum = 0;
    std::thread::id ran_on;
    for (int i = 1; i <= 1000; ++i) {
        side.start([&, i] {
            sum += i;
            ran_on = std::this_thread::get_id();
        });
        side.wait();
    }
    // 1000 * 1001 / 2 = 500500, so a skipped or repeated job changes the sum.
    EXPECT_EQ(sum, 500500);
    EXPECT_NE(ran_on, caller);
}

TEST(SideTask, TheCallerWaitsForAJobThatIsStillRunning) {
    SideTask side;
    std::atomic<bool> go{false};
    bool done = false;
    side.start([&] {
        while (!go) std::this_thread::yield();
        done = true;
    });
    go = true;
    side.wait();
    EXPECT_TRUE(done);
}

TEST(SideTask, WhatAJobThrowsReachesTheWaitAndTheNextJobRuns) {
    SideTask side;
    side.start([] { throw std::bad_alloc(); });
    EXPECT_THROW(side.wait(), std::bad_alloc);
    bool ran = false;
    side.start([&] { ran = true; });
    side.wait();
    EXPECT_TRUE(ran);
}

TEST(SideTask, AJobStartedBeforeTheEndStillRuns) {
    // Declared outside the block so it outlives the job, which writes it by reference.
    bool ran = false;
    {
        SideTask side;
        side.start([&] { ran = true; });
    }
    EXPECT_TRUE(ran);
}

}  // namespace
