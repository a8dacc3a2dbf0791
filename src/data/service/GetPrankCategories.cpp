/*
 * Fetches the category list as XML and turns it into PrankCategory records. The factory stores the
 * target, and main() does the rest in order: address, fetch, parse, store, hand-back. The parser
 * stays with the operation, since returnString() reads the raw answer from it.
 */
#include "data/service/GetPrankCategories.h"

#include "data/Constants.h"
#include "data/service/RecordLists.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<GetPrankCategories> GetPrankCategories::initWithObj(Handler handler) {
    std::shared_ptr<GetPrankCategories> op(new GetPrankCategories);
    op->m_appDelegate = AppContext::shared();
    op->m_handler = std::move(handler);
    return op;
}

const std::string& GetPrankCategories::returnString() const {
    static const std::string kNone;
    return m_parser ? m_parser->data() : kNone;
}

void GetPrankCategories::main() {
    // Nothing in this class changes m_eid from 0, so the query is
    // "?phone=iphone&eid=0&type=catlist".
    auto url = service::formableAddress(GET_PRANK_OPTIONS_API_URL() +
                                        "?phone=iphone&eid=" + std::to_string(m_eid) + "&type=catlist");
    service::logAddress(url);
    m_parser = XmlParser::initWithData(service::fetch(url));
    service::logAnswer(m_parser->data());
    RecordListReader<PrankCategory> reader(lists::prankCategories());
    reader.parse(*m_parser);
    m_prankCategoriesArray = reader.takeRecords();
    service::handBack(std::static_pointer_cast<GetPrankCategories>(shared_from_this()), m_handler);
}

}  // namespace jc
