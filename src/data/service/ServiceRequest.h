// What every service request shares: forming its address, fetching it,
// writing it to the log without its secrets, and handing the finished
// operation back on the main thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/service/AppContext.h"
#include "platform/core/Action.h"
#include "platform/core/Http.h"
#include "platform/core/RunLoop.h"

namespace jc::service {

// The whole address with every character that may not stand in an address
// escaped; none when it holds a character outside ASCII.
std::optional<std::string> escapedAddress(const std::string& address);
// The address as it stands, when it can be formed: only characters that may
// stand in an address (a "%" only before two hexadecimal digits, one "#").
std::optional<std::string> formableAddress(const std::string& address);
// One value escaped so that it stays one value in a query or form body: as
// escapedAddress, and "&", "=", "+" escaped too. None outside ASCII.
std::optional<std::string> queryValue(const std::string& value);

// The pieces of an address joined; none when any piece is none.
std::optional<std::string> joined(std::initializer_list<std::optional<std::string>> pieces);

// GET; no address gives the empty answer without a request.
std::string fetch(const std::optional<std::string>& address, http::Answer kind = http::Answer::Text);

// The address for the log: the values of tokenid, tokennum, jcwsid and verifier hidden.
std::string addressForLog(std::string_view address);
void logAddress(const std::optional<std::string>& address);
// The answer for the log, cut short when it is long.
void logAnswer(std::string_view answer);

// Schedules the hand-back on the main thread without waiting: to the target
// when one was given (skipped when it has gone), otherwise to the fixed
// handler of the controller, when there is one. The task holds the operation
// until its handler has run.
template <class Op>
void handBack(std::shared_ptr<Op> op, const Action<std::shared_ptr<Op>>& target,
              const std::weak_ptr<AppContext>& controller = {},
              void (AppContext::*fixed)(std::shared_ptr<Op>) = nullptr) {
    RunLoop::main().perform([op = std::move(op), target, controller, fixed]() {
        if (target) {
            target(op);
            return;
        }
        if (!fixed) return;
        if (auto c = controller.lock()) ((*c).*fixed)(op);
    });
}

template <class Op>
void handBack(std::shared_ptr<Op> op, const std::weak_ptr<AppContext>& controller,
              void (AppContext::*fixed)(std::shared_ptr<Op>)) {
    handBack(std::move(op), Action<std::shared_ptr<Op>>(), controller, fixed);
}

}  // namespace jc::service
