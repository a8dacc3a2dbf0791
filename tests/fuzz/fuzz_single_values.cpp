// The single-value reader and the key reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/service/MyXMLParser.h"
#include "data/service/SingleValueReader.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (jc::log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto parser = jc::XmlParser::initWithData(bytes);
    jc::SingleValueReader reader;
    int status = reader.watch({"status", "error"});
    int cid = reader.watch({"cid"});
    int number = reader.watch({"number"});
    reader.parse(*parser);
    (void)reader.value(status);
    (void)reader.value(cid);
    (void)reader.value(number);

    auto keys = jc::MyXMLParser::initWithData(bytes);
    for (const char* key : {"result", "tokens", "login", "captchasrc", "success", "a"})
        (void)keys->getValueForKey(key);
    return 0;
}
