// Every record list over arbitrary bytes, and the text conversions the
// fields go through.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/service/CommentsXMLParser.h"
#include "data/service/PranksXMLParser.h"
#include "data/service/RecordLists.h"
#include "data/service/TextValues.h"
#include "platform/core/Log.h"

namespace {

template <class Record>
void read(const std::string& bytes, const jc::RecordList<Record>& list) {
    auto parser = jc::XmlParser::initWithData(bytes);
    jc::RecordListReader<Record> reader(list);
    reader.parse(*parser);
    if (reader.xmlIndex() < -1 || reader.xmlIndex() >= reader.elementsCount())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (jc::log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes, jc::lists::history());
    read(bytes, jc::lists::prankStatus());
    read(bytes, jc::lists::prankOptions());
    read(bytes, jc::lists::prankCategories());
    auto pranks = jc::PranksXMLParser::initWithData(bytes);
    auto comments = jc::CommentsXMLParser::initWithData(bytes);
    (void)jc::intValue(bytes);
    (void)jc::floatValue(bytes);
    return 0;
}
