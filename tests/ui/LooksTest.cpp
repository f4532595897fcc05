#include "Looks.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace zembrin::ui::testing {
namespace {

TEST(LooksSmoke, placeholder) { EXPECT_EQ(onboardingLook(0).button, "去打开"); }

}  // namespace
}  // namespace zembrin::ui::testing
