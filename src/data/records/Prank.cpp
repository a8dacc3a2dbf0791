/*
 * Builds a filled record by passing four values through the setters, so its texts are present even
 * when empty.
 */
#include "data/records/Prank.h"

namespace jc {

std::shared_ptr<Prank> Prank::initWithShortname(const std::string& shortname, const std::string& phone,
                                                const std::string& cid, int32_t rec) {
    auto p = create();
    p->setShortname(shortname);
    p->setPhone(phone);
    p->setCid(cid);
    p->setRec(rec);
    return p;
}

}  // namespace jc
