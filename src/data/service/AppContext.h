// What the service operations need of the application controller: the shared
// state they read when they are made (or, for the device id, when they run)
// and the fixed result handlers that requests made without a target hand
// themselves back to. The controller implements it; the data layer never sees
// the controller itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace jc {

class OperationQueue;
class UserDetails;
class SendPrank;
class GetPrankStatus;
class GetNumberOfFreePranks;
class GetDefaultNumberOfPranks;
class ConnectionChecker;
class GetPrankOptions;
class GetHistoryPranks;
class BuyTokens;
class SharePrank;
class VerifyPhoneStep1;
class VerifyPhoneStep2;
class Login;

class AppContext {
public:
    virtual ~AppContext() = default;

    // The one controller, reached as the application object's delegate; none
    // when the delegate is not a controller (or not set).
    static std::shared_ptr<AppContext> shared();

    // Main thread only, except deviceID(): it is written once at launch before
    // any request exists, so a queue thread may read it.
    virtual std::shared_ptr<OperationQueue> queue() const = 0;
    virtual std::shared_ptr<UserDetails> myUserDetails() const = 0;
    virtual bool signedIn() const = 0;
    virtual std::optional<std::string> deviceID() const = 0;
    virtual std::optional<std::string> prankID() const = 0;

    // Fixed result handlers, called on the main thread with the finished
    // operation. They do nothing unless the controller overrides them.
    virtual void sendPrankLoaded(std::shared_ptr<SendPrank>) {}
    virtual void getPrankStatusLoaded(std::shared_ptr<GetPrankStatus>) {}
    virtual void getNumberOfFreePranksLoaded(std::shared_ptr<GetNumberOfFreePranks>) {}
    virtual void getDefaultNumberOfPranksLoaded(std::shared_ptr<GetDefaultNumberOfPranks>) {}
    virtual void connectionCheckerLoaded(std::shared_ptr<ConnectionChecker>) {}
    virtual void getPrankOptionsLoaded(std::shared_ptr<GetPrankOptions>) {}
    virtual void getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks>) {}
    virtual void buyTokensLoaded(std::shared_ptr<BuyTokens>) {}
    virtual void sharePrankLoaded(std::shared_ptr<SharePrank>) {}
    virtual void verifyPhoneStep1Loaded(std::shared_ptr<VerifyPhoneStep1>) {}
    virtual void verifyPhoneStep2Loaded(std::shared_ptr<VerifyPhoneStep2>) {}
    virtual void loginLoaded(std::shared_ptr<Login>) {}
};

}  // namespace jc
