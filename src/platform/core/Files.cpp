/*
 * Picks the data and resource folders and reads, writes and copies whole files. Both kinds of
 * write go through one helper that fills a temporary file and renames it over the target; they
 * differ only in waiting for the disk. A failed read gives an empty optional and a failed write
 * gives false.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "jc/BuildSettings.h"

namespace fs = std::filesystem;

namespace jc::files {

namespace {
std::mutex g_mutex;
std::string g_documentsOverride;
}  // namespace

void setDocumentsDirForTests(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    g_documentsOverride = dir;
}

std::string documentsDir() {
    std::string dir;
    {
        // Copied under the lock so that the file system work below runs without it.
        std::lock_guard lock(g_mutex);
        dir = g_documentsOverride;
    }
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // A variable that is set but empty counts as unset; with neither variable the folder is
        // ./.local/share/jestocall.
        if (xdg && *xdg) {
            dir = std::string(xdg) + "/jestocall";
        } else {
            const char* home = std::getenv("HOME");
            dir = std::string(home && *home ? home : ".") + "/.local/share/jestocall";
        }
    }
    std::error_code ec;
    // The path is returned even when the folder cannot be made, so a failure first shows when a
    // file is written there.
    fs::create_directories(dir, ec);
    return dir;
}

std::string resourcesDir() {
    const char* env = std::getenv("JESTOCALL_RESOURCE_DIR");
    if (env && *env)
        return env;
    return build::kResourceDir;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return ss.str();
}

namespace {

bool writeThroughTemporary(const std::string& path, const std::string& bytes, bool durable) {
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep concurrent writers apart: the first write of a.db by
    // process 42 goes to a.db.tmp-42-0.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // A write may take only part: with 4 of 10 bytes written, the next round sends the other
        // 6.
        done += static_cast<size_t>(n);
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (ok && durable && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0)
        ok = false;
    // The rename did not happen, so the target keeps its old content and only the temporary file
    // has to go.
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    return writeThroughTemporary(path, bytes, true);
}

bool replaceFile(const std::string& path, const std::string& bytes) { return writeThroughTemporary(path, bytes, false); }

bool copyFile(const std::string& from, const std::string& to) {
    auto bytes = readFile(from);
    if (!bytes)
        return false;
    return writeFileAtomically(to, *bytes);
}

}  // namespace jc::files
