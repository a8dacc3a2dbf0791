// The program's configuration object for the offer-wall client: who we are
// to the offer-wall host. The identifier and password are settings of the build.
#pragma once

#include "clients/OfferWallClient.h"

namespace jc {

class OfferWallConnectInterface : public OfferWallConnectDelegate {
public:
    static std::shared_ptr<OfferWallConnectInterface> create() { return std::make_shared<OfferWallConnectInterface>(); }
    ~OfferWallConnectInterface() override;

    std::string appID() override;
    std::string appPassword() override;
    std::string appVersion() override { return "1.0"; }
};

}  // namespace jc
