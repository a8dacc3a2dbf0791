// The prank being sent: which option, to whom, with which caller id, recorded or not.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jc {

// A plain holder that checks nothing. An absent text differs from an empty one: create() leaves
// the three texts absent, while initWithShortname() makes them present, even from "".
class Prank {
public:
    static std::shared_ptr<Prank> create() { return std::make_shared<Prank>(); }
    static std::shared_ptr<Prank> initWithShortname(const std::string& shortname, const std::string& phone,
                                                    const std::string& cid, int32_t rec);

    // The reference is to the member itself, so it shows later changes and must not outlive the
    // record.
    const std::optional<std::string>& shortname() const { return m_shortname; }
    void setShortname(std::optional<std::string> v) { m_shortname = std::move(v); }
    const std::optional<std::string>& phone() const { return m_phone; }
    void setPhone(std::optional<std::string> v) { m_phone = std::move(v); }
    const std::optional<std::string>& cid() const { return m_cid; }
    void setCid(std::optional<std::string> v) { m_cid = std::move(v); }
    int32_t rec() const { return m_rec; }
    void setRec(int32_t v) { m_rec = v; }

private:
    std::optional<std::string> m_shortname;
    std::optional<std::string> m_phone;
    std::optional<std::string> m_cid;
    // The initialiser gives a record from create() a defined value before setRec() runs.
    int32_t m_rec = 0;
};

}  // namespace jc
