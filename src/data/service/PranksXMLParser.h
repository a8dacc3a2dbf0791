// Reads the shared-prank library's list: `entry` records into singlePranksArray.
// The whole answer is fetched and read before the initialiser returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/records/SinglePrank.h"
#include "platform/core/XmlParser.h"

namespace jc {

class PranksXMLParser {
public:
    // Fetches the address (the calling thread waits) and reads the answer.
    static std::shared_ptr<PranksXMLParser> initWithUrl(const std::string& url);
    // Reads bytes already fetched.
    static std::shared_ptr<PranksXMLParser> initWithData(std::string bytes);

    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    // True when the answer was read to its end without a parse error.
    bool success() const { return m_success; }
    const std::vector<std::shared_ptr<SinglePrank>>& singlePranksArray() const { return m_singlePranksArray; }
    void setSinglePranksArray(std::vector<std::shared_ptr<SinglePrank>> v) {
        m_singlePranksArray = std::move(v);
    }

private:
    explicit PranksXMLParser(std::shared_ptr<XmlParser> parser);

    std::shared_ptr<XmlParser> m_xmlParser;
    bool m_success = false;
    std::vector<std::shared_ptr<SinglePrank>> m_singlePranksArray;
};

}  // namespace jc
