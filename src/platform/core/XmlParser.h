// The event-driven XML parser, on expat. It reports element starts, character
// data (possibly in several pieces for one element: entities and CDATA split
// it) and element ends to its delegate. A parse error ends the parse and is
// reported. Attributes are passed along but the program never needs them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace jc {

class XmlParser;

class XmlParserDelegate {
public:
    virtual ~XmlParserDelegate() = default;
    // Does nothing by default. A delegate that leaves it as it is is told of
    // no more character data once it has been told of the first piece (the
    // parser stops calling it), so an override must not call this default.
    virtual void parserFoundCharacters(XmlParser&, std::string_view /*piece*/);
    virtual void parserParseErrorOccurred(XmlParser&, const std::string& /*message*/) {}

    // The forms the parser calls: the name in place (valid during the call)
    // and the attributes as expat gives them (name, value, ..., null). By
    // default they copy the name and the attributes and call the forms below;
    // a delegate that reads many elements overrides these instead and spares
    // a copy of every name (and need not call these defaults: a delegate
    // whose defaults reach the do-nothing forms below is told of no more
    // such events).
    virtual void parserDidStartElementNamed(XmlParser&, std::string_view name, const char** attributes);
    virtual void parserDidEndElementNamed(XmlParser&, std::string_view name);

protected:
    // A delegate that reads text only inside some elements may tell the
    // parser when it wants character data: between such elements the parser
    // then skips the call for every run of white space. On from the start.
    void setWantsCharacters(bool wants) { m_charactersUnwanted = !wants; }

private:
    // The copying forms, overridden by delegates that take the name as a
    // string. Their defaults do nothing, and a delegate that keeps one of
    // them (and its Named form) is not told of those events after the first:
    // they are out of an override's reach so that no override calls them and
    // loses its later events.
    virtual void parserDidStartElement(XmlParser&, const std::string& /*name*/,
                                       const std::map<std::string, std::string>& /*attributes*/);
    virtual void parserDidEndElement(XmlParser&, const std::string& /*name*/);

    friend class XmlParser;
    friend struct XmlParserEvents;
    // Learned from the defaults above, for the parser to skip the calls.
    bool m_ignoresStarts = false;
    bool m_ignoresEnds = false;
    bool m_ignoresCharacters = false;
    bool m_charactersUnwanted = false;
};

class XmlParser {
public:
    // Parses the given bytes.
    static std::shared_ptr<XmlParser> initWithData(std::string bytes);
    // Fetches the address with http::get when created; its bytes are parsed.
    static std::shared_ptr<XmlParser> initWithContentsOfURL(const std::string& url);

    // Not held: the delegate must outlive parse().
    void setDelegate(XmlParserDelegate* delegate) { m_delegate = delegate; }
    // Parses the whole document from its start; may be called again. True when
    // the document was read to its end without an error. No bytes is an error.
    bool parse();
    const std::string& data() const { return m_bytes; }
    const std::string& errorMessage() const { return m_error; }

private:
    friend class XmlParserDelegate;
    explicit XmlParser(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::string m_bytes;
    std::string m_error;
    XmlParserDelegate* m_delegate = nullptr;
    std::string m_name;  // the copied name of the default callbacks, reused between them
};

}  // namespace jc
