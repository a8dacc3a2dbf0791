/*
 * Parses a page once with Gumbo and answers later questions from the tree it keeps. parse() walks
 * that tree a single time to pick up the title, ids, body, base address and refresh; elementById()
 * then hands out elements that share ownership of the tree. Their markup and text are worked out
 * on each call by walking below the node. The raw node pointers stay good because a shared_ptr to
 * the Tree travels with them and the tree does not change after parsing.
 */
#include "platform/web/HtmlDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace jc {

// Owns the source and the parser's output together. It sits on the heap behind a shared_ptr, so
// neither moves when a document is moved or copied; a copied Tree would destroy the same output
// twice.
struct HtmlDocument::Tree {
    std::string source;  // the parser's nodes point into it
    GumboOutput* output = nullptr;

    // Parsing and destruction must use the same options, since these name the functions that
    // allocate and free the tree.
    static const GumboOptions& options() {
        static const GumboOptions o = [] {
            GumboOptions x = kGumboDefaultOptions;
            // Each error the parser records copies its stack of open
            // elements; nothing reads them, and on a deep page they add up.
            x.max_errors = 0;
            return x;
        }();
        return o;
    }
    ~Tree() {
        if (output)
            gumbo_destroy_output(&options(), output);
    }
};

namespace {

using Node = GumboNode;

// The node's payload is a union, so its type decides which member may be read. Text and comments
// give null, which walk() takes as a leaf.
const GumboVector* childrenOf(const Node* n) {
    if (n->type == GUMBO_NODE_DOCUMENT)
        return &n->v.document.children;
    if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE)
        return &n->v.element.children;
    return nullptr;
}

bool isElement(const Node* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }

bool isText(const Node* n) {
    return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}

bool isHtml(const Node* n, GumboTag tag) {
    return isElement(n) && n->v.element.tag == tag && n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// Visits the nodes below `root` in tree order, without recursion (a page may
// nest deeper than a thread's stack): `enter` answers whether to go into a
// node's children, and `leave` hears each node that was gone into, after them.
template <class Enter, class Leave>
void walk(const Node* root, Enter enter, Leave leave) {
    // An entry holds a node and the index of its next child, so a parent resumes where it stopped
    // once a child's subtree is done.
    std::vector<std::pair<const Node*, unsigned>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector* kids = childrenOf(node);
        if (kids && next < kids->length) {
            auto* child = static_cast<const Node*>(kids->data[next++]);
            if (enter(child))
                stack.push_back({child, 0});
            // push_back may have moved the stack's storage and left node and next dangling, so the
            // loop starts over and takes them afresh.
            continue;
        }
        const Node* done = node;
        stack.pop_back();
        // An empty stack means root itself was popped; enter was not told of it, so leave is not
        // either.
        if (!stack.empty())
            leave(done);
    }
}

template <class Enter>
void walk(const Node* root, Enter enter) {
    walk(root, enter, [](const Node*) {});
}

std::string lower(std::string s) {
    // Changes ASCII letters alone, so UTF-8 bytes pass through and the length stays the same.
    // parse() relies on that when it applies an offset found in the lowered copy to the original.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

std::string tagName(const Node* n) {
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(e.tag);
    // A tag the parser does not know has no stored name, so it is cut from the start tag's source
    // text: My-Card with its attributes becomes my-card. The piece is a copy because the call
    // narrows it in place.
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return lower(std::string(piece.data, piece.length));
}

const char* attributeValue(const Node* n, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
    return a ? a->value : nullptr;
}

bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Runs of blanks as one space, none at the ends.
std::string collapse(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (isAsciiBlank(c)) {
            // A blank is noted here and written when a later character arrives, so runs at either
            // end vanish: " A  B " becomes "A B".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string childText(const Node* n) {
    std::string out;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; i++)
        if (auto* k = static_cast<const Node*>(kids.data[i]); isText(k))
            out += k->v.text.text;
    return out;
}

// Elements whose text is written out as it stands.
bool rawTextParent(const Node* n) {
    // Escaping such text would change it: a script's a < b would come back as a &lt; b.
    if (!n || !isElement(n) || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_PLAINTEXT:
            return true;
        default:
            return false;
    }
}

// serializeChildren() does not go into these elements, and walk() calls leave just for nodes it
// went into, so they get no end tag.
bool isVoid(const Node* n) {
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// The flag picks what needs escaping: a<"b" becomes a&lt;"b" as text, but a<&quot;b&quot; as an
// attribute value.
void escapeInto(std::string& out, const char* s, bool attribute) {
    for (; *s; s++) {
        char c = *s;
        if (c == '&')
            out += "&amp;";
        else if (c == '\xC2' && s[1] == '\xA0') {
            // A non-breaking space is the two bytes C2 A0 in UTF-8; the extra step passes over the
            // second. Reading s[1] stays in bounds, as the string ends in a null.
            out += "&nbsp;";
            s++;
        } else if (attribute && c == '"')
            out += "&quot;";
        else if (!attribute && c == '<')
            out += "&lt;";
        else if (!attribute && c == '>')
            out += "&gt;";
        else
            out += c;
    }
}

// The children of `n`, written as the HTML fragment serialisation writes them.
std::string serializeChildren(const Node* n) {
    std::string out;
    // Start tags and text are written on the way down, end tags on the way up. The tags of n
    // itself stay out because walk() does not report its root.
    walk(
        n,
        [&](const Node* k) {
            if (isText(k)) {
                if (k->type == GUMBO_NODE_CDATA)
                    out.append("<![CDATA[").append(k->v.text.text).append("]]>");
                else if (rawTextParent(k->parent))
                    out += k->v.text.text;
                else
                    escapeInto(out, k->v.text.text, false);
                return false;
            }
            if (k->type == GUMBO_NODE_COMMENT) {
                out.append("<!--").append(k->v.text.text).append("-->");
                return false;
            }
            if (!isElement(k))
                return false;
            out += '<';
            out += tagName(k);
            const GumboVector& attrs = k->v.element.attributes;
            for (unsigned i = 0; i < attrs.length; i++) {
                auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
                out.append(" ").append(a->name).append("=\"");
                escapeInto(out, a->value, true);
                out += '"';
            }
            out += '>';
            return !isVoid(k);
        },
        [&](const Node* k) {
            if (isElement(k))
                out.append("</").append(tagName(k)).append(">");
        });
    return out;
}

// Decides where innerText() breaks lines, by tag alone; style sheets play no part. The node must
// be an element.
bool isBlock(const Node* n) {
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_P:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_UL:
            return true;
        default:
            return false;
    }
}

// innerText() asks this of elements below its own, so calling it on a script itself still gives
// the script's text.
bool isUnseen(const Node* n) {
    if (n->type == GUMBO_NODE_TEMPLATE)
        return true;
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_NOSCRIPT:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string HtmlDocument::Element::tag() const { return tagName(m_node); }

std::optional<std::string> HtmlDocument::Element::attribute(const std::string& name) const {
    // The parser keeps attribute names of HTML elements in lower case.
    const char* v = attributeValue(m_node, lower(name).c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
}

std::string HtmlDocument::Element::innerHTML() const { return serializeChildren(m_node); }

std::string HtmlDocument::Element::textContent() const {
    std::string out;
    walk(m_node, [&](const Node* k) {
        if (isText(k))
            out += k->v.text.text;
        return k->type == GUMBO_NODE_ELEMENT;  // a template's content is not its text
    });
    return out;
}

std::string HtmlDocument::Element::innerText() const {
    // Text in blocks, in the manner of a layout: blanks collapse, a block
    // starts and ends a line (a paragraph leaves an empty line), <br> breaks one.
    std::string out;
    // Owing breaks lets neighbouring block edges share them: one paragraph's end owes 2, the next
    // one's start owes 2, and the larger, 2, gives one empty line. Breaks still owed at the end
    // are dropped.
    int breaks = 0;  // line breaks owed before the next text
    int pre = 0;     // inside <pre>, blanks stand
    auto owe = [&](int n) {
        // Spaces would otherwise hang at the end of the line. While nothing is written no break is
        // owed, so the text does not open with empty lines.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        if (!out.empty())
            breaks = std::max(breaks, n);
    };
    walk(
        m_node,
        [&](const Node* k) {
            if (isText(k)) {
                std::string t = k->v.text.text;
                if (!pre) {
                    std::string c;
                    for (char ch : t) {
                        if (isAsciiBlank(ch)) {
                            if (!c.empty() && c.back() == ' ')
                                continue;
                            ch = ' ';
                        }
                        c += ch;
                    }
                    t = c;
                    // Text nodes are collapsed one at a time, so blanks that meet across nodes are
                    // merged here: "a " followed by " b" gives "a b".
                    if (!t.empty() && t.front() == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n' || breaks))
                        t.erase(t.begin());
                }
                // Blank text between two blocks is empty by now and leaves before the owed breaks
                // are written, keeping them for the next real text.
                if (t.empty())
                    return false;
                out.append(size_t(breaks), '\n');
                breaks = 0;
                out += t;
                return false;
            }
            if (!isElement(k) || isUnseen(k))
                return false;
            if (isHtml(k, GUMBO_TAG_BR)) {
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                out.append(size_t(breaks), '\n');
                breaks = 0;
                out += '\n';
                return false;
            }
            if (isBlock(k))
                owe(isHtml(k, GUMBO_TAG_P) ? 2 : 1);
            // A depth, not a flag, so the end of a nested pre does not end the outer one. leave
            // hears the same nodes this lambda returned true for, which keeps the count balanced.
            if (isHtml(k, GUMBO_TAG_PRE))
                pre++;
            return true;
        },
        [&](const Node* k) {
            if (isHtml(k, GUMBO_TAG_PRE))
                pre--;
            if (isElement(k) && isBlock(k))
                owe(isHtml(k, GUMBO_TAG_P) ? 2 : 1);
        });
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

HtmlDocument::HtmlDocument() = default;

HtmlDocument HtmlDocument::parse(std::string html) {
    HtmlDocument d;
    auto tree = std::make_shared<Tree>();
    // The text must reach its final place before parsing, because nodes point into it; moving a
    // short string later could relocate its characters.
    tree->source = std::move(html);
    tree->output = gumbo_parse_with_options(&Tree::options(), tree->source.data(), tree->source.size());
    // After a failed parse the source can still be read, while title and body are empty and no id
    // is found.
    if (!tree->output) {
        d.m_tree = std::move(tree);
        return d;
    }
    bool haveTitle = false;
    // What a browser's document holds; a template's content is a fragment of its own.
    walk(tree->output->document, [&](const Node* n) {
        if (n->type != GUMBO_NODE_ELEMENT)
            return false;
        if (const char* id = attributeValue(n, "id"); id && *id)
            d.m_ids.emplace(id, n);
        // Ids count in SVG and MathML too, but the tags below must be HTML, so a title inside an
        // SVG picture is not taken for the page's.
        if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return true;
        switch (n->v.element.tag) {
            case GUMBO_TAG_TITLE:
                // An empty first title sets the flag too, so a later one does not replace it.
                if (!haveTitle) {
                    d.m_title = collapse(childText(n));
                    haveTitle = true;
                }
                break;
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_FRAMESET:
                if (!d.m_body && n->parent == tree->output->root)
                    d.m_body = n;
                break;
            case GUMBO_TAG_BASE:
                if (const char* href = attributeValue(n, "href"); href && !d.m_baseHref)
                    d.m_baseHref = href;
                break;
            case GUMBO_TAG_META: {
                const char* equiv = attributeValue(n, "http-equiv");
                const char* content = attributeValue(n, "content");
                if (d.m_refresh || !equiv || !content || lower(equiv) != "refresh")
                    break;
                std::string c = content;
                // strtod stops where the number ends and gives 0 if there is none. For "3;
                // URL='next.html'" the delay is 3, url= is found at offset 3, the address is taken
                // from offset 7, and stripping the quotes leaves next.html.
                double delay = std::strtod(c.c_str(), nullptr);
                size_t u = lower(c).find("url=");
                if (u == std::string::npos)
                    break;
                std::string url = c.substr(u + 4);
                auto edge = [](char ch) { return ch == '\'' || ch == '"' || isAsciiBlank(ch); };
                while (!url.empty() && edge(url.front()))
                    url.erase(url.begin());
                while (!url.empty() && edge(url.back()))
                    url.pop_back();
                // A refresh without an address is not kept, so a later meta element may still
                // supply one.
                if (!url.empty())
                    d.m_refresh = std::make_pair(delay, url);
                break;
            }
            default:
                break;
        }
        return true;
    });
    d.m_tree = std::move(tree);
    return d;
}

std::optional<HtmlDocument::Element> HtmlDocument::elementById(const std::string& id) const {
    auto it = m_ids.find(id);
    if (it == m_ids.end())
        return std::nullopt;
    return Element(m_tree, it->second);
}

const std::string& HtmlDocument::source() const {
    // A default-made document has no tree, and the returned reference needs a string that outlives
    // the call.
    static const std::string none;
    return m_tree ? m_tree->source : none;
}

// On a frameset page m_body is the frameset, so its frames are written out.
std::string HtmlDocument::bodyHTML() const { return m_body ? serializeChildren(m_body) : std::string(); }

}  // namespace jc
