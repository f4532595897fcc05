// The logic has one thread: a service reached from another fails at once (debug builds), so a
// view or backend that strays off the thread is caught the first time it runs.
#include <thread>

#include "Fixture.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

#ifndef NDEBUG
TEST(ContextDeathTest, aServiceReachedFromAnotherThreadFailsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            sim::SimDesktop desk;
            Context context(desk.platform());
            Settings::shared();  // fine here, on the context's thread
            std::thread([] { Settings::shared(); }).join();
        },
        "the logic reached from another thread");
}
#endif

}  // namespace
}  // namespace zembrin::testing
