/*
 * Plays audio from a URL through a QMediaPlayer and keeps one set, shared by the whole process, of
 * the engines that are sounding. A play request replaces the engine's current source and may start
 * a single-shot timer, which stops the engine if the media has not arrived by then. The set
 * follows the player's state signals, so the count of playing engines is read from it without
 * asking any player.
 */
#include "shell/QtAudioEngine.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <set>

#include "platform/core/Log.h"

namespace jc::shell {

namespace {
// The pointers are not owned. The destructor takes its engine out, so no entry outlives the engine
// it names.
std::set<const QtAudioEngine*> g_playing;
}

QtAudioEngine::QtAudioEngine() : m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
    m_player->setAudioOutput(m_output);
    m_timeout.setSingleShot(true);
    // Only media that is absent, loading or stalled is given up when the time is over; a player
    // that has its media goes on playing.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        auto status = m_player->mediaStatus();
        if (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::StalledMedia ||
            status == QMediaPlayer::NoMedia) {
            log::debug("Audio did not arrive in time");
            stop();
        }
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        if (s == QMediaPlayer::PlayingState)
            g_playing.insert(this);
        else
            g_playing.erase(this);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& message) {
        log::debug("Audio could not be played: " + message.toStdString());
    });
}

QtAudioEngine::~QtAudioEngine() {
    g_playing.erase(this);
    m_player->stop();
}

void QtAudioEngine::play(const std::string& url, double timeoutSeconds) {
    m_player->stop();
    m_player->setSource(QUrl(QString::fromStdString(url)));
    m_player->play();
    // A limit of zero or less starts no timer. The timer takes int milliseconds, so the limit is
    // capped at one day: 86400 s gives 86,400,000, well inside a 32-bit int, where a huge value
    // would overflow. A limit of 2.5 becomes 2500.
    if (timeoutSeconds > 0)
        m_timeout.start(int(std::min(timeoutSeconds, 86400.0) * 1000));
}

void QtAudioEngine::stop() {
    m_timeout.stop();
    m_player->stop();
    // An empty source makes the player let go of its media, so a later play() starts from a fresh
    // load.
    m_player->setSource({});
    g_playing.erase(this);
}

bool QtAudioEngine::isPlaying() const { return m_player->playbackState() == QMediaPlayer::PlayingState; }

int QtAudioEngine::playingCount() { return int(g_playing.size()); }

}  // namespace jc::shell
