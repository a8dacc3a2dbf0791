// The shared application object and its delegate: the single point through
// which screens and requests reach the application controller.
#pragma once

#include <memory>

namespace jc {

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

class Application {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
};

}  // namespace jc
