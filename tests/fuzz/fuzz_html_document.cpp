// The headless web engine's reading of a page over arbitrary bytes: the
// title, elements by id and every way a script reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/HtmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = jc::HtmlDocument::parse(std::string(reinterpret_cast<const char*>(data), size));
    (void)doc.title();
    (void)doc.bodyHTML();
    (void)doc.refresh();
    (void)doc.baseHref();
    for (const char* id : {"A", "a", "x", "1"}) {
        if (auto el = doc.elementById(id)) {
            (void)el->tag();
            (void)el->attribute("href");
            (void)el->innerHTML();
            (void)el->textContent();
            (void)el->innerText();
        }
    }
    return 0;
}
