// The HTTP loader, on libcurl. Synchronous: the calling thread waits for the
// answer. The status code is not looked at: the body of any response is the
// answer. An unreachable host, an address that cannot be formed or a time-out
// gives no bytes (the empty text). TLS certificates are verified. Redirects
// are followed. The time-out is settings::httpTimeoutSeconds().
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jc::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string get(const std::string& url);

// At the program's end: every request in flight gives up at once (no bytes)
// and later ones are not sent, so no thread waits out a time-out on exit.
// resumeAll() undoes it (tests).
void abortAll();
void resumeAll();
// One POST with the header fields in the given order and the body as it stands.
std::string post(const std::string& url, const Headers& headers, const std::string& body);

}  // namespace jc::http
