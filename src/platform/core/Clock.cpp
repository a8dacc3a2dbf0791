/*
 * Gives the steady clock's reading in fractional seconds, unaffected by wall-clock changes.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace jc {

double SteadyClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace jc
