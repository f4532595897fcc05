#include "Context.h"

#include <cstdlib>

namespace zembrin {

Context::Context(platform::Platform& platform) : platform_(platform), previous_(current_) { current_ = this; }

Context::~Context() {
    // Services go in reverse order of creation, while this context is still
    // current, so a destructor may still reach the services it depends on.
    for (auto& slot : slots_) slot.reset();
    while (!order_.empty()) order_.pop_back();
    current_ = previous_;
}

std::size_t Context::nextSlot() {
    static std::size_t next = 0;
    if (next >= maxServices) std::abort();  // raise maxServices
    return next++;
}

}  // namespace zembrin
