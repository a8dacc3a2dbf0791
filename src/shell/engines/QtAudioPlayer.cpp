// The media library: plays one address with Qt Multimedia (GStreamer plays
// MP3 without a sound device). Loaded by the presenter for the first sound.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "shell/AudioPlayer.h"

namespace jc::shell {

namespace {

// Plays one address at a time: play() replaces the source and may arm a deadline, and the player's
// signals and the timer report back through the event loop of the object's thread. Failures reach
// the caller only as log lines.
class QtAudioPlayer final : public QObject, public AudioPlayer {
public:
    explicit QtAudioPlayer(void (*log)(const char*))
        : m_log(log), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
        m_player->setAudioOutput(m_output);
        m_timeout.setSingleShot(true);
        // The deadline is checked once. Media that has loaded, is buffering or has ended by then
        // is left alone; a stall after it goes unnoticed here.
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            auto status = m_player->mediaStatus();
            if (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::StalledMedia ||
                status == QMediaPlayer::NoMedia) {
                say("Audio did not arrive in time");
                stop();
            }
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
            say(("Audio could not be played: " + message.toStdString()).c_str());
        });
    }

    ~QtAudioPlayer() override { m_player->stop(); }

    void play(const std::string& url, double timeoutSeconds) override {
        m_player->stop();
        m_player->setSource(QUrl(QString::fromStdString(url)));
        m_player->play();
        // Capped at a day so the milliseconds fit an int: 2.5 gives 2500, the cap 86,400,000.
        // Starting a running timer restarts it.
        if (timeoutSeconds > 0)
            m_timeout.start(int(std::min(timeoutSeconds, 86400.0) * 1000));
    }

    void stop() override {
        m_timeout.stop();
        m_player->stop();
        // An empty source drops the media, so playing again needs a new play().
        m_player->setSource({});
    }

    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }

private:
    void say(const char* line) {
        if (m_log)
            m_log(line);
    }

    void (*m_log)(const char*);
    // Owned through the QObject parent, like the output, so neither is deleted by hand.
    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    QTimer m_timeout;
};

}  // namespace

}  // namespace jc::shell

extern "C" __attribute__((visibility("default"))) jc::shell::AudioPlayer* jc_make_audio_player(
    void (*log)(const char* line)) {
    // The caller owns the returned player; C linkage keeps the symbol's name plain for lookup.
    return new jc::shell::QtAudioPlayer(log);
}
