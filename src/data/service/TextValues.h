// The numeric value of a text as every reader takes it: leading white space
// skipped, an optional sign, then as many digits as stand there; no digits
// give 0. Integers beyond 32 bits give the largest or smallest 32-bit value,
// floats beyond their range the largest finite one (with its sign).
#pragma once

#include <cstdint>
#include <string_view>

namespace jc {

int32_t intValue(std::string_view text);
float floatValue(std::string_view text);

}  // namespace jc
