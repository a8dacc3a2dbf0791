// Interface files over arbitrary bytes: the JSON reading and the building of
// views from it must fail cleanly on anything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/ViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto owner = jc::ViewController::create();
    (void)jc::InterfaceFile::loadFromText(std::string(reinterpret_cast<const char*>(data), size), *owner);
    return 0;
}
