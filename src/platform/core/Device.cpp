#include "platform/core/Device.h"

#include <sys/utsname.h>

#include <mutex>
#include <random>

#include "platform/core/Crypto.h"
#include "platform/core/Files.h"

namespace jc::device {

namespace {
// The machine id is hashed with an application key so the identifier is
// stable per machine but tells nothing about the machine id itself.
constexpr const char* kIdKey = "jestocall-device-id-v1";

std::string machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (auto id = files::readFile(path)) {
            while (!id->empty() && (id->back() == '\n' || id->back() == ' '))
                id->pop_back();
            if (!id->empty())
                return *id;
        }
    }
    // No machine id: keep one of our own in the documents folder.
    std::string path = files::join(files::documentsDir(), ".device-seed");
    if (auto seed = files::readFile(path); seed && !seed->empty())
        return *seed;
    std::random_device rd;
    std::string seed;
    for (int i = 0; i < 32; ++i)
        seed.push_back("0123456789abcdef"[rd() % 16]);
    files::writeFileAtomically(path, seed);
    return seed;
}
}  // namespace

std::string uniqueIdentifier() {
    static std::once_flag once;
    static std::string id;
    std::call_once(once, [] {
        const crypto::Api* c = crypto::api();
        if (!c)
            return;  // logged by the loader; the identifier stays empty
        std::string mid = machineId();
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        c->HMAC(c->EVP_sha1(), kIdKey, static_cast<int>(std::char_traits<char>::length(kIdKey)),
             reinterpret_cast<const unsigned char*>(mid.data()), mid.size(), out, &len);
        for (unsigned i = 0; i < len; ++i) {
            id.push_back("0123456789abcdef"[out[i] >> 4]);
            id.push_back("0123456789abcdef"[out[i] & 15]);
        }
    });
    return id;
}

std::string model() {
    struct utsname u {};
    if (uname(&u) != 0)
        return "Linux";
    return std::string(u.sysname) + " " + u.machine;
}

}  // namespace jc::device

namespace jc::random {

namespace {
std::mutex g_mutex;
std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}
}  // namespace

uint32_t next32() {
    std::lock_guard lock(g_mutex);
    return static_cast<uint32_t>(engine()());
}

void seed(uint32_t value) {
    std::lock_guard lock(g_mutex);
    engine().seed(value);
}

}  // namespace jc::random
