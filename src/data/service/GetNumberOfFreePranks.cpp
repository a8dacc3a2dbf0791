/*
 * Asks for this device's count and reads a single value out of the XML answer. init() keeps only a
 * weak reference to the controller; main() locks it for the device id, fetches, parses and stores
 * the result before handing the operation over.
 */
#include "data/service/GetNumberOfFreePranks.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SingleValueReader.h"
#include "data/service/TextValues.h"

namespace jc {

std::shared_ptr<GetNumberOfFreePranks> GetNumberOfFreePranks::init() {
    std::shared_ptr<GetNumberOfFreePranks> op(new GetNumberOfFreePranks);
    op->m_appDelegate = AppContext::shared();
    return op;
}

// Returns a reference, so the time before main() has made the parser needs a string that outlives
// the call: the static empty one.
const std::string& GetNumberOfFreePranks::returnString() const {
    static const std::string kNone;
    return m_parser ? m_parser->data() : kNone;
}

void GetNumberOfFreePranks::main() {
    // The device id is written once at launch, before any request exists.
    auto controller = m_appDelegate.lock();
    // With the controller gone or no id set, the request still goes out, with an empty deviceid.
    std::string deviceId = controller ? controller->deviceID().value_or("") : "";
    auto url = service::escapedAddress(GET_NUMBER_OF_FREE_PRANKS_API_URL() + "?deviceid=" + deviceId);
    service::logAddress(url);
    m_parser = XmlParser::initWithData(service::fetch(url));
    service::logAnswer(m_parser->data());
    SingleValueReader reader;
    // The value is registered before parsing; the returned number is the key to read it back with.
    int number = reader.watch({"number"});
    m_success = reader.parse(*m_parser);
    // Without a value the count keeps its initial 0, so success() is stored separately from it.
    if (const auto& v = reader.value(number)) m_freePranks = intValue(*v);
    service::handBack(std::static_pointer_cast<GetNumberOfFreePranks>(shared_from_this()), m_appDelegate,
                      &AppContext::getNumberOfFreePranksLoaded);
}

}  // namespace jc
