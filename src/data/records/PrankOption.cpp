/*
 * Makes a blank record whatever it is given: the parameters are unnamed because none is read, and
 * the result equals create().
 */
#include "data/records/PrankOption.h"

#include "platform/core/Log.h"

namespace jc {

std::shared_ptr<PrankOption> PrankOption::initWithTitle(const std::optional<std::string>&,
                                                        const std::optional<std::string>&,
                                                        const std::optional<std::string>&) {
    log::debug("init method of Prank Option");
    return create();
}

}  // namespace jc
