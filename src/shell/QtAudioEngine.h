// The real audio engine: plays an address (MP3 and the like) with Qt
// Multimedia. A fetch that has not started playing within the time-out is
// given up.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "platform/web/WebEngine.h"

class QMediaPlayer;
class QAudioOutput;

namespace jc::shell {

class QtAudioEngine final : public QObject, public AudioEngine {
    Q_OBJECT
public:
    QtAudioEngine();
    ~QtAudioEngine() override;

    void play(const std::string& url, double timeoutSeconds) override;
    void stop() override;
    bool isPlaying() const override;

    // How many engines play now (tests, benchmarks).
    static int playingCount();

private:
    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    QTimer m_timeout;
};

}  // namespace jc::shell
