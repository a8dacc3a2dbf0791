#include "clients/ClientSupport.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/Md5.h"
#include "platform/core/Settings.h"
#include "platform/core/XmlParser.h"

namespace jc::clients {

std::string escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string signature(const std::string& a, const std::string& b, const std::string& c) {
    std::string digest = md5Hex(a + ":" + b + ":" + c);
    for (auto& ch : digest)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return digest;
}

std::string hostUrl(const char* envName) {
    if (const char* env = std::getenv(envName); env && *env) {
        std::string url = env;
        while (!url.empty() && url.back() == '/')
            url.pop_back();
        return url;
    }
    return settings::serviceUrl();
}

namespace {

struct RecordReader : XmlParserDelegate {
    std::string record;
    std::vector<std::map<std::string, std::string>>* out = nullptr;
    bool inRecord = false;
    std::string field;
    std::string text;
    void parserDidStartElement(XmlParser&, const std::string& name, const std::map<std::string, std::string>&) override {
        if (name == record) {
            inRecord = true;
            out->emplace_back();
        } else if (inRecord) {
            field = name;
            text.clear();
        }
    }
    void parserFoundCharacters(XmlParser&, std::string_view piece) override {
        if (!field.empty())
            text.append(piece);
    }
    void parserDidEndElement(XmlParser&, const std::string& name) override {
        if (name == record) {
            inRecord = false;
        } else if (inRecord && name == field) {
            out->back()[field] = text;
            field.clear();
        }
    }
};

}  // namespace

bool readRecords(const std::string& bytes, const std::string& record,
                 std::vector<std::map<std::string, std::string>>& out) {
    RecordReader reader;
    reader.record = record;
    reader.out = &out;
    auto parser = XmlParser::initWithData(bytes);
    parser->setDelegate(&reader);
    return parser->parse();
}

}  // namespace jc::clients
