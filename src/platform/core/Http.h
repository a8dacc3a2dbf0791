// The HTTP loader, on libcurl. Synchronous: the calling thread waits for the
// answer. The status code is not looked at: the body of any response is the
// answer. An unreachable host, an address that cannot be formed or a time-out
// gives no bytes (the empty text). TLS certificates are verified. Redirects
// are followed.
//
// Bounds (settings, see Settings.h): an answer larger than its kind's limit,
// counted after decompression, gives no bytes. A request made on the main
// thread ends after settings::httpMainThreadTimeoutSeconds(), or sooner when
// no byte came for settings::httpMainThreadStallSeconds(), so that a slow
// service never holds the window for long; any other thread waits up to
// settings::httpTimeoutSeconds(). Each refusal is logged.
//
// Handles are kept between requests, and with them their open connections:
// requests to the same host reuse a connection instead of making a new one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jc::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// What an answer is for; it decides the size limit.
enum class Answer { Text, Image };

std::string get(const std::string& url, Answer kind = Answer::Text);

// At the program's end: every request in flight gives up at once (no bytes)
// and later ones are not sent, so no thread waits out a time-out on exit.
// resumeAll() undoes it (tests).
void abortAll();
void resumeAll();
// One POST with the header fields in the given order and the body as it stands.
std::string post(const std::string& url, const Headers& headers, const std::string& body);

}  // namespace jc::http
