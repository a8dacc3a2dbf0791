// Small pieces both outside clients share: escaping, the signature, and a
// queue operation that runs a function.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/OperationQueue.h"

namespace jc::clients {

// Percent-escapes everything but the unreserved characters of RFC 3986.
std::string escape(const std::string& text);
// Lower-case MD5 of "a:b:c".
std::string signature(const std::string& a, const std::string& b, const std::string& c);
// The host the clients talk to: JESTOCALL_<which>_URL if set, else the service.
std::string hostUrl(const char* envName);

// Reads the records of a small flat XML answer: every element named `record`
// becomes one map of its child elements' texts. A document that is not
// well-formed gives what was read before the error, and false.
bool readRecords(const std::string& bytes, const std::string& record, std::vector<std::map<std::string, std::string>>& out);

class FunctionOperation : public Operation {
public:
    explicit FunctionOperation(std::function<void()> fn) : m_fn(std::move(fn)) {}
    void main() override { m_fn(); }

private:
    std::function<void()> m_fn;
};

inline void run(OperationQueue& queue, std::function<void()> fn) {
    queue.addOperation(std::make_shared<FunctionOperation>(std::move(fn)));
}

}  // namespace jc::clients
