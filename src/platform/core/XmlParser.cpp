#include "platform/core/XmlParser.h"

// The library is built with DTD support (and with it the protection against
// entity expansion); its header declares the protection's settings only when
// told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

static_assert(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4),
              "expat 2.4 or later is needed for its protection against entity expansion");

#include <algorithm>

#include "platform/core/Http.h"

namespace jc {

std::shared_ptr<XmlParser> XmlParser::initWithData(std::string bytes) {
    return std::shared_ptr<XmlParser>(new XmlParser(std::move(bytes)));
}

std::shared_ptr<XmlParser> XmlParser::initWithContentsOfURL(const std::string& url) {
    return initWithData(http::get(url));
}

void XmlParserDelegate::parserDidStartElementNamed(XmlParser& parser, std::string_view name, const char** atts) {
    static const std::map<std::string, std::string> kNone;
    parser.m_name.assign(name);
    if (atts && atts[0]) {
        std::map<std::string, std::string> attributes;
        for (int i = 0; atts[i]; i += 2)
            attributes[atts[i]] = atts[i + 1];
        parserDidStartElement(parser, parser.m_name, attributes);
    } else {
        parserDidStartElement(parser, parser.m_name, kNone);
    }
}

void XmlParserDelegate::parserDidEndElementNamed(XmlParser& parser, std::string_view name) {
    parser.m_name.assign(name);
    parserDidEndElement(parser, parser.m_name);
}

void XmlParserDelegate::parserDidStartElement(XmlParser&, const std::string&,
                                              const std::map<std::string, std::string>&) {
    m_ignoresStarts = true;
}

void XmlParserDelegate::parserDidEndElement(XmlParser&, const std::string&) {
    m_ignoresEnds = true;
}

void XmlParserDelegate::parserFoundCharacters(XmlParser&, std::string_view) {
    m_ignoresCharacters = true;
}

namespace {

// No answer of the service nests this deep; a document that does is refused
// before its element stack can grow without bound.
constexpr int kMaxDepth = 256;
// Entities may expand a document at most this many times over, checked once
// their output passes the threshold (expat's own protection against
// "billion laughs" documents, set here rather than trusted to its defaults).
constexpr float kMaxAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 1 << 20;

}  // namespace

// The expat handlers, with the delegate's private flags in reach.
struct XmlParserEvents {
    struct Context {
        XmlParser* parser;
        XmlParserDelegate* delegate;
        XML_Parser expat;
        int depth = 0;
        bool tooDeep = false;
    };
    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts);
    static void XMLCALL onEnd(void* user, const XML_Char* name);
    static void XMLCALL onText(void* user, const XML_Char* s, int len);
};

using Context = XmlParserEvents::Context;

void XMLCALL XmlParserEvents::onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* c = static_cast<Context*>(user);
    if (++c->depth > kMaxDepth) {
        c->tooDeep = true;
        XML_StopParser(c->expat, XML_FALSE);
        return;
    }
    if (c->delegate && !c->delegate->m_ignoresStarts)
        c->delegate->parserDidStartElementNamed(*c->parser, name, atts);
}

void XMLCALL XmlParserEvents::onEnd(void* user, const XML_Char* name) {
    auto* c = static_cast<Context*>(user);
    --c->depth;
    if (c->delegate && !c->delegate->m_ignoresEnds)
        c->delegate->parserDidEndElementNamed(*c->parser, name);
}

void XMLCALL XmlParserEvents::onText(void* user, const XML_Char* s, int len) {
    auto* c = static_cast<Context*>(user);
    if (c->delegate && !(c->delegate->m_ignoresCharacters | c->delegate->m_charactersUnwanted))
        c->delegate->parserFoundCharacters(*c->parser, std::string_view(s, static_cast<size_t>(len)));
}

bool XmlParser::parse() {
    m_error.clear();
    if (m_bytes.empty()) {
        m_error = "no data";
        if (m_delegate)
            m_delegate->parserParseErrorOccurred(*this, m_error);
        return false;
    }
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        m_error = "out of memory";
        return false;
    }
    Context ctx{this, m_delegate, p};
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, kAmplificationThreshold);
    XML_SetUserData(p, &ctx);
    XML_SetElementHandler(p, XmlParserEvents::onStart, XmlParserEvents::onEnd);
    XML_SetCharacterDataHandler(p, XmlParserEvents::onText);
    // Feed in slices so a huge answer never needs a whole second copy inside
    // expat. Slices are large: expat makes an extra pass over the bytes of
    // every slice but the last (to keep its line count), which costs about a
    // fifth of its speed, so answers up to one slice go in a single call.
    // Expat's buffer doubles from 1 KB to fit a slice and the bytes it keeps
    // before it: just under 8 MB keeps that buffer at 8 MB.
    constexpr size_t kSlice = (8 << 20) - 4096;
    bool ok = true;
    size_t offset = 0;
    while (ok) {
        size_t n = std::min(kSlice, m_bytes.size() - offset);
        bool last = offset + n == m_bytes.size();
        if (XML_Parse(p, m_bytes.data() + offset, static_cast<int>(n), last) == XML_STATUS_ERROR) {
            ok = false;
            m_error = ctx.tooDeep ? "elements nested more than " + std::to_string(kMaxDepth) + " deep"
                                  : XML_ErrorString(XML_GetErrorCode(p));
            m_error += " at line " + std::to_string(XML_GetCurrentLineNumber(p));
        }
        offset += n;
        if (last)
            break;
    }
    XML_ParserFree(p);
    if (!ok && m_delegate)
        m_delegate->parserParseErrorOccurred(*this, m_error);
    return ok;
}

}  // namespace jc
