/*
 * Fetches prank options as XML and turns them into PrankOption records. All the factories end in
 * the three-argument one, which stores the filters; main() builds the query from them, fetches,
 * parses and stores the records before handing the operation back.
 */
#include "data/service/GetPrankOptions.h"

#include "data/Constants.h"
#include "data/service/RecordLists.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Log.h"

namespace jc {

// `eid` and `categoryName` are only stored here and reach the address in main().
std::shared_ptr<GetPrankOptions> GetPrankOptions::initWithObj(
    Handler handler, int32_t eid, const std::optional<std::string>& categoryName) {
    log::debug("Initializing GetPrankOptions Operation");
    std::shared_ptr<GetPrankOptions> op(new GetPrankOptions);
    op->m_appDelegate = AppContext::shared();
    op->m_handler = std::move(handler);
    op->m_eid = eid;
    op->m_categoryName = categoryName;
    return op;
}

std::shared_ptr<GetPrankOptions> GetPrankOptions::initWithObj(Handler handler, int32_t eid) {
    return initWithObj(std::move(handler), eid, std::nullopt);
}

std::shared_ptr<GetPrankOptions> GetPrankOptions::initWithObj(Handler handler) {
    return initWithObj(std::move(handler), 0, std::nullopt);
}

// The empty Handler is what sends the result to the controller's method in main().
std::shared_ptr<GetPrankOptions> GetPrankOptions::init() {
    return initWithObj(Handler(), 0, std::nullopt);
}

const std::string& GetPrankOptions::returnString() const {
    static const std::string kNone;
    return m_parser ? m_parser->data() : kNone;
}

void GetPrankOptions::main() {
    // With eid 7 and category Office the query is "?phone=iphone&eid=7&type=plist&cat=Office".
    // Without a category it still ends in "cat=", with nothing after it.
    auto url =
        service::escapedAddress(GET_PRANK_OPTIONS_API_URL() + "?phone=iphone&eid=" + std::to_string(m_eid) +
                                "&type=plist&cat=" + m_categoryName.value_or(""));
    service::logAddress(url);
    m_parser = XmlParser::initWithData(service::fetch(url));
    service::logAnswer(m_parser->data());
    RecordListReader<PrankOption> reader(lists::prankOptions());
    reader.parse(*m_parser);
    // Moved into the operation before the hand-back, as the receiver reads the records from there.
    m_prankOptionsArray = reader.takeRecords();
    service::handBack(std::static_pointer_cast<GetPrankOptions>(shared_from_this()), m_handler, m_appDelegate,
                      &AppContext::getPrankOptionsLoaded);
}

}  // namespace jc
