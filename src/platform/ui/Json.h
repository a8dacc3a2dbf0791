// A small JSON value with a strict parser and a writer, for interface files
// and view-tree dumps. Objects keep their keys in order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace jc::json {

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(double d) : m_v(d) {}
    Value(int i) : m_v(double(i)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(Array a) : m_v(std::make_shared<Array>(std::move(a))) {}
    Value(Object o) : m_v(std::make_shared<Object>(std::move(o))) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isNumber() const { return std::holds_alternative<double>(m_v); }
    bool isString() const { return std::holds_alternative<std::string>(m_v); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(m_v); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(m_v); }

    bool asBool() const { return std::get<bool>(m_v); }
    double asNumber() const { return std::get<double>(m_v); }
    const std::string& asString() const { return std::get<std::string>(m_v); }
    const Array& asArray() const { return *std::get<std::shared_ptr<Array>>(m_v); }
    const Object& asObject() const { return *std::get<std::shared_ptr<Object>>(m_v); }
    Array& asArray() { return *std::get<std::shared_ptr<Array>>(m_v); }
    Object& asObject() { return *std::get<std::shared_ptr<Object>>(m_v); }

    // The member of an object, if there is one.
    const Value* find(const std::string& key) const;
    // Adds or replaces a member (the value must be an object).
    void set(const std::string& key, Value v);

    // Compact when indent is 0, else pretty with that many spaces.
    std::string dump(int indent = 0) const;

private:
    void dumpTo(std::string& out, int indent, int depth) const;
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> m_v;
};

struct ParseResult {
    std::optional<Value> value;
    std::string error;  // with the line and column
};

ParseResult parse(const std::string& text);
std::string quote(const std::string& s);

}  // namespace jc::json
