// One category of prank options: the title shown and its short key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jc {

class PrankCategory {
public:
    static std::shared_ptr<PrankCategory> create() { return std::make_shared<PrankCategory>(); }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    const std::optional<std::string>& dbname() const { return m_dbname; }
    void setDbname(std::optional<std::string> v) { m_dbname = std::move(v); }

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_dbname;
};

}  // namespace jc
