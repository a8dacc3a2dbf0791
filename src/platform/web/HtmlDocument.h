// Just enough of an HTML page for the headless web engine: its title, its
// elements by id with their attributes and inner text, and a refresh
// address. Tolerant of broken markup; never runs anything.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jc {

class HtmlDocument {
public:
    struct Element {
        std::string tag;  // lower case
        std::map<std::string, std::string> attributes;  // names lower case, values decoded
        std::string innerHTML;
        std::string textContent;
    };

    static HtmlDocument parse(const std::string& html);

    // The title's text, whitespace collapsed and trimmed.
    const std::string& title() const { return m_title; }
    // The first element with that id.
    const Element* elementById(const std::string& id) const;
    const std::string& bodyHTML() const { return m_body; }
    // <meta http-equiv="refresh" content="N; url=...">: the delay and address.
    std::optional<std::pair<double, std::string>> refresh() const { return m_refresh; }

    static std::string decodeEntities(const std::string& s);

private:
    std::string m_title;
    std::string m_body;
    std::vector<Element> m_elements;
    std::optional<std::pair<double, std::string>> m_refresh;
};

}  // namespace jc
