/*
 * Gives the offer-wall client its identifier and password, read from the build's settings at each
 * call, and logs its own destruction.
 */
#include "app/OfferWallConnectInterface.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace jc {

OfferWallConnectInterface::~OfferWallConnectInterface() { log::debug("Offer wall configuration released"); }

std::string OfferWallConnectInterface::appID() { return settings::offerWallAppId(); }

std::string OfferWallConnectInterface::appPassword() { return settings::offerWallPassword(); }

}  // namespace jc
