// The main thread's callback queue, fed from another thread.
#include "platform/callback_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace fw {
namespace {

// Drain hands each callback to the function it is given, so running it is left to this helper.
void RunIt(const std::function<void()>& fn) { fn(); }

TEST(CallbackQueueTest, CallbacksFromAnotherThreadRunOnTheDrainingThreadInOrder) {
  CallbackQueue queue;
  constexpr int kCount = 2000;
  std::vector<int> ran;  // touched by the draining thread only
  std::thread::id mainThread = std::this_thread::get_id();
  bool allOnMain = true;
  std::atomic<bool> done = false;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i)
      queue.Post([&, i] {
        ran.push_back(i);
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
      });
    done = true;
  });
  while (!done) queue.Drain(RunIt);
  producer.join();
  // Callbacks posted between the loop's last Drain and `done` turning true are still queued here.
  // After the join no more can arrive, so this Drain empties the queue.
  queue.Drain(RunIt);
  ASSERT_EQ(ran.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(ran[i], i);
  EXPECT_TRUE(allOnMain);
}

TEST(CallbackQueueTest, ACallbackPostedWhileDrainingWaitsForTheNextDrain) {
  CallbackQueue queue;
  std::vector<std::string> ran;
  queue.Post([&] {
    ran.push_back("first");
    // Posted behind "second" while the first Drain is running, so it must wait for the next one;
    // otherwise a callback that keeps posting itself could hold one Drain forever.
    queue.Post([&] { ran.push_back("posted while draining"); });
  });
  queue.Post([&] { ran.push_back("second"); });
  queue.Drain(RunIt);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  queue.Drain(RunIt);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted while draining"}));
}

}  // namespace
}  // namespace fw
