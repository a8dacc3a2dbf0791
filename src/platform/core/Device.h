#pragma once

#include <cstdint>
#include <string>

namespace jc::device {

// Stable per machine and application: 40 lower-case hex digits, a keyed hash
// of the systemd machine id (never the raw machine id).
std::string uniqueIdentifier();
// The device's model name, e.g. "Linux x86_64".
std::string model();

}  // namespace jc::device

namespace jc::random {

// A uniform 32-bit random value.
uint32_t next32();
// Makes the sequence repeatable (tests).
void seed(uint32_t value);

}  // namespace jc::random
