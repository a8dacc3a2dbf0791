// One comment on a shared prank.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jc {

// Holds the values of one comment as they are set, with no checks and no lock. A new record has
// zero numbers and absent texts, so a number that was never set looks the same as a stored 0.
class Comment {
public:
    static std::shared_ptr<Comment> create() { return std::make_shared<Comment>(); }

    int32_t prankid() const { return m_prankid; }
    void setPrankid(int32_t v) { m_prankid = v; }
    // The reference lives only as long as the record and shows later changes; copy the text to
    // keep it.
    const std::optional<std::string>& user() const { return m_user; }
    void setUser(std::optional<std::string> v) { m_user = std::move(v); }
    int32_t timestamp() const { return m_timestamp; }
    void setTimestamp(int32_t v) { m_timestamp = v; }
    const std::optional<std::string>& comment() const { return m_comment; }
    void setComment(std::optional<std::string> v) { m_comment = std::move(v); }

private:
    int32_t m_prankid = 0;
    std::optional<std::string> m_user;
    int32_t m_timestamp = 0;
    std::optional<std::string> m_comment;
};

}  // namespace jc
