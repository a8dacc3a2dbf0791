// A page as the headless web engine reads it: parsed by an HTML5 parser into
// the same tree a browser builds (entities decoded, comments, scripts and
// other raw text kept out of the markup, misnested and unclosed elements
// mended), so its title, its elements by id and their text answer as a
// browser's would. Never runs anything.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

struct GumboInternalNode;

namespace jc {

class HtmlDocument {
public:
    struct Tree;  // the parsed page, shared by the document and its elements

    // One element of the page; valid on its own (it keeps the page alive).
    class Element {
    public:
        // The tag name in lower case.
        std::string tag() const;
        // An attribute's value with entities decoded; the name matches in any case.
        std::optional<std::string> attribute(const std::string& name) const;
        // Its children written out as a browser writes innerHTML.
        std::string innerHTML() const;
        // Every text below it, a script's or a style's too, as textContent.
        std::string textContent() const;
        // The text a reader sees: scripts and styles left out, blanks
        // collapsed, a line for each <br> and between blocks.
        std::string innerText() const;

    private:
        friend class HtmlDocument;
        Element(std::shared_ptr<const Tree> tree, const GumboInternalNode* node)
            : m_tree(std::move(tree)), m_node(node) {}
        std::shared_ptr<const Tree> m_tree;
        const GumboInternalNode* m_node;
    };

    HtmlDocument();
    static HtmlDocument parse(std::string html);

    // The page as it came.
    const std::string& source() const;
    // The first title's text, blanks collapsed and trimmed, as document.title.
    const std::string& title() const { return m_title; }
    // The first element with that id in the page (case matters), as getElementById.
    std::optional<Element> elementById(const std::string& id) const;
    // The body's children written out, as document.body.innerHTML.
    std::string bodyHTML() const;
    // The first <base href>'s address as written, when there is one.
    const std::optional<std::string>& baseHref() const { return m_baseHref; }
    // <meta http-equiv="refresh" content="N; url=...">: the delay and address.
    std::optional<std::pair<double, std::string>> refresh() const { return m_refresh; }

private:
    std::shared_ptr<const Tree> m_tree;
    std::string m_title;
    std::optional<std::string> m_baseHref;
    std::optional<std::pair<double, std::string>> m_refresh;
    std::unordered_map<std::string, const GumboInternalNode*> m_ids;
    const GumboInternalNode* m_body = nullptr;
};

}  // namespace jc
