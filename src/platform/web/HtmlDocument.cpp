#include "platform/web/HtmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/Utf8.h"

namespace jc {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (unsigned char c : s) {
        if (std::isspace(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += char(c);
    }
    return out;
}

struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool selfClosing = false;
    size_t begin = 0, end = 0;  // the tag's own text
};

// Reads the tag that starts at s[i] == '<'; none for comments and the like.
std::optional<Tag> readTag(const std::string& s, size_t i) {
    Tag t;
    t.begin = i;
    size_t j = i + 1;
    if (j < s.size() && s[j] == '/') {
        t.closing = true;
        j++;
    }
    size_t nameStart = j;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-' || s[j] == ':'))
        j++;
    if (j == nameStart)
        return std::nullopt;
    t.name = lower(s.substr(nameStart, j - nameStart));
    while (j < s.size()) {
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
            j++;
        if (j >= s.size())
            break;
        if (s[j] == '>') {
            t.end = j + 1;
            return t;
        }
        if (s[j] == '/') {
            t.selfClosing = true;
            j++;
            continue;
        }
        size_t an = j;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '=' && s[j] != '>' &&
               s[j] != '/')
            j++;
        std::string name = lower(s.substr(an, j - an));
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
            j++;
        std::string value;
        if (j < s.size() && s[j] == '=') {
            j++;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
                j++;
            if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
                char q = s[j++];
                size_t vs = j;
                while (j < s.size() && s[j] != q)
                    j++;
                value = s.substr(vs, j - vs);
                if (j < s.size())
                    j++;
            } else {
                size_t vs = j;
                while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '>')
                    j++;
                value = s.substr(vs, j - vs);
            }
        }
        if (!name.empty() && !t.attributes.count(name))
            t.attributes[name] = HtmlDocument::decodeEntities(value);
        if (name.empty() && j < s.size() && s[j] != '>')
            j++;
    }
    return std::nullopt;
}

bool isVoid(const std::string& tag) {
    static const char* v[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                              "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(std::begin(v), std::end(v), [&](const char* x) { return tag == x; });
}

std::string stripTags(const std::string& html) {
    std::string out;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            size_t e = html.find('>', i);
            if (e == std::string::npos)
                break;
            i = e + 1;
            continue;
        }
        out += html[i++];
    }
    return HtmlDocument::decodeEntities(out);
}

}  // namespace

std::string HtmlDocument::decodeEntities(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string ent = s.substr(i + 1, semi - i - 1);
        unsigned long cp = 0;
        if (ent == "amp")
            cp = '&';
        else if (ent == "lt")
            cp = '<';
        else if (ent == "gt")
            cp = '>';
        else if (ent == "quot")
            cp = '"';
        else if (ent == "apos")
            cp = '\'';
        else if (ent == "nbsp")
            cp = 0xA0;
        else if (ent.size() > 1 && ent[0] == '#')
            cp = (ent[1] == 'x' || ent[1] == 'X') ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                                  : std::strtoul(ent.c_str() + 1, nullptr, 10);
        if (cp == 0 || cp > 0x10FFFF) {
            out += s[i];
            continue;
        }
        appendUtf8(out, cp);
        i = semi;
    }
    return out;
}

HtmlDocument HtmlDocument::parse(const std::string& html) {
    HtmlDocument d;
    struct Open {
        std::string tag;
        size_t contentStart;
        size_t element;  // index into m_elements, or npos
    };
    std::vector<Open> open;
    size_t i = 0;
    size_t titleStart = std::string::npos;
    bool haveTitle = false;
    size_t bodyStart = std::string::npos;
    while (i < html.size()) {
        if (html.compare(i, 4, "<!--") == 0) {
            size_t e = html.find("-->", i + 4);
            i = e == std::string::npos ? html.size() : e + 3;
            continue;
        }
        if (html[i] != '<') {
            i++;
            continue;
        }
        auto tag = readTag(html, i);
        if (!tag) {
            i++;
            continue;
        }
        i = tag->end;
        if (!tag->closing) {
            if (tag->name == "script" || tag->name == "style") {
                // Their text is not markup.
                size_t e = html.find("</" + tag->name, i);
                i = e == std::string::npos ? html.size() : e;
                continue;
            }
            if (tag->name == "title" && !haveTitle)
                titleStart = i;
            if (tag->name == "body" && bodyStart == std::string::npos)
                bodyStart = i;
            if (tag->name == "meta") {
                auto he = tag->attributes.find("http-equiv");
                auto ct = tag->attributes.find("content");
                if (he != tag->attributes.end() && lower(he->second) == "refresh" && ct != tag->attributes.end() &&
                    !d.m_refresh) {
                    std::string c = ct->second;
                    double delay = std::strtod(c.c_str(), nullptr);
                    std::string url;
                    std::string lc = lower(c);
                    size_t u = lc.find("url=");
                    if (u != std::string::npos) {
                        url = c.substr(u + 4);
                        while (!url.empty() && (url.front() == '\'' || url.front() == '"' || url.front() == ' '))
                            url.erase(url.begin());
                        while (!url.empty() && (url.back() == '\'' || url.back() == '"' || url.back() == ' '))
                            url.pop_back();
                    }
                    if (!url.empty())
                        d.m_refresh = std::make_pair(delay, url);
                }
            }
            size_t el = std::string::npos;
            if (tag->attributes.count("id")) {
                d.m_elements.push_back({tag->name, tag->attributes, {}, {}});
                el = d.m_elements.size() - 1;
            }
            if (!tag->selfClosing && !isVoid(tag->name))
                open.push_back({tag->name, i, el});
            continue;
        }
        if (tag->name == "title" && titleStart != std::string::npos && !haveTitle) {
            d.m_title = collapse(decodeEntities(html.substr(titleStart, tag->begin - titleStart)));
            haveTitle = true;
        }
        if (tag->name == "body" && bodyStart != std::string::npos && d.m_body.empty())
            d.m_body = html.substr(bodyStart, tag->begin - bodyStart);
        // Close up to the matching open tag; unmatched closers are ignored.
        for (size_t k = open.size(); k-- > 0;) {
            if (open[k].tag != tag->name)
                continue;
            for (size_t m = open.size(); m-- > k;) {
                if (open[m].element != std::string::npos) {
                    auto& e = d.m_elements[open[m].element];
                    size_t end = m == k ? tag->begin : tag->begin;
                    e.innerHTML = html.substr(open[m].contentStart, end - open[m].contentStart);
                    e.textContent = stripTags(e.innerHTML);
                }
            }
            open.resize(k);
            break;
        }
    }
    // Elements left open run to the end of the page.
    for (auto& o : open) {
        if (o.element != std::string::npos) {
            auto& e = d.m_elements[o.element];
            e.innerHTML = html.substr(o.contentStart);
            e.textContent = stripTags(e.innerHTML);
        }
    }
    if (!haveTitle && titleStart != std::string::npos)
        d.m_title = collapse(decodeEntities(html.substr(titleStart)));
    if (d.m_body.empty() && bodyStart != std::string::npos)
        d.m_body = html.substr(bodyStart);
    return d;
}

const HtmlDocument::Element* HtmlDocument::elementById(const std::string& id) const {
    for (auto& e : m_elements) {
        auto it = e.attributes.find("id");
        if (it != e.attributes.end() && it->second == id)
            return &e;
    }
    return nullptr;
}

}  // namespace jc
