// Multicast events: call order, removal by identity, and changes made by a
// handler during an Invoke applying from the next one.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <string>

namespace fw::testing {
namespace {

struct Listener {
  std::string* log;
  char name;
  Event<int>* event = nullptr;
  void Heard(int v) { *log += name + std::to_string(v); }
  void RemoveSelf(int v) {
    Heard(v);
    event->Remove(this, &Listener::RemoveSelf);
  }
  void AddOther(int v) {
    Heard(v);
    event->Add(this, &Listener::Heard);
  }
};

TEST(EventTest, CallsInOrderAddedAndRemovesTheLastMatchingHandler) {
  std::string log;
  Listener a{&log, 'a'}, b{&log, 'b'};
  Event<int> e;
  e.Add(&a, &Listener::Heard);
  e.Add(&b, &Listener::Heard);
  e.Add(&a, &Listener::Heard);
  e.Invoke(1);
  EXPECT_EQ(log, "a1b1a1");
  e.Remove(&a, &Listener::Heard);
  e.Remove(&b, &Listener::RemoveSelf);  // never added: nothing removed
  log.clear();
  e.Invoke(2);
  EXPECT_EQ(log, "a2b2");
  EXPECT_EQ(e.size(), 2u);
  e.Clear();
  e.Invoke(3);
  EXPECT_EQ(log, "a2b2");
  EXPECT_TRUE(e.empty());
}

TEST(EventTest, ChangesMadeDuringAnInvokeApplyFromTheNextOne) {
  std::string log;
  Event<int> e;
  Listener quitter{&log, 'q', &e}, adder{&log, 'n', &e}, after{&log, 'z'};
  e.Add(&quitter, &Listener::RemoveSelf);
  e.Add(&adder, &Listener::AddOther);
  e.Add(&after, &Listener::Heard);
  Event<int> copy = e;  // a copy keeps its own handlers
  e.Invoke(1);
  EXPECT_EQ(log, "q1n1z1");  // the removed one heard it, the added one did not yet
  log.clear();
  e.Invoke(2);
  EXPECT_EQ(log, "n2z2n2");
  EXPECT_EQ(copy.size(), 3u);
}

}  // namespace
}  // namespace fw::testing
