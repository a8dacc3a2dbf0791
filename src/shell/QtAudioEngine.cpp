/*
 * Plays sounds through a player obtained from a separately loaded library. The first play() loads
 * that library and makes this engine's player, which later calls reuse; without a library, play()
 * does nothing. Engines enter themselves in a shared registry for as long as they live, so the
 * playing ones can be counted.
 */
#include "shell/QtAudioEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstdlib>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/ProgramFolders.h"

namespace jc::shell {

namespace {

// Holds plain pointers without owning them; they stay valid because the destructor removes each
// engine.
std::set<const QtAudioEngine*>& registry() {
    static std::set<const QtAudioEngine*> engines;
    return engines;
}

// Loads the media library once: from JESTOCALL_AUDIO_LIBRARY, beside the
// program, in the installed library folder, or where the build put it.
MakeAudioPlayer loadLibrary() {
    // The static initialiser runs once, so a failure is remembered as well: later calls return
    // null without searching again or logging.
    static MakeAudioPlayer make = []() -> MakeAudioPlayer {
        QStringList candidates;
        if (const char* env = std::getenv("JESTOCALL_AUDIO_LIBRARY"))
            candidates << QString::fromLocal8Bit(env);
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath("libjcaudio.so");
        if (auto installed = install::installedLibraryDir())
            candidates << QDir(QString::fromStdString(*installed)).filePath("libjcaudio.so");
#ifdef JC_AUDIO_LIBRARY
        candidates << QStringLiteral(JC_AUDIO_LIBRARY);
#endif
        for (const auto& path : candidates) {
            QLibrary library(path);
            if (!library.load())
                continue;
            // The function stays usable after `library` goes out of scope, since destroying a
            // QLibrary does not unload it.
            if (auto fn = reinterpret_cast<MakeAudioPlayer>(library.resolve(kMakeAudioPlayerSymbol)))
                return fn;
        }
        log::debug("The audio player could not be loaded; sounds are not played");
        return nullptr;
    }();
    return make;
}

}  // namespace

QtAudioEngine::QtAudioEngine() { registry().insert(this); }

QtAudioEngine::~QtAudioEngine() { registry().erase(this); }

void QtAudioEngine::play(const std::string& url, double timeoutSeconds) {
    if (!m_player) {
        if (auto make = loadLibrary())
            m_player.reset(make([](const char* line) { log::debug(line); }));
    }
    if (m_player)
        m_player->play(url, timeoutSeconds);
}

void QtAudioEngine::stop() {
    if (m_player)
        m_player->stop();
}

// An engine that has not yet made a player counts as silent.
bool QtAudioEngine::isPlaying() const { return m_player && m_player->isPlaying(); }

int QtAudioEngine::playingCount() {
    int n = 0;
    for (auto* e : registry())
        n += e->isPlaying() ? 1 : 0;
    return n;
}

}  // namespace jc::shell
