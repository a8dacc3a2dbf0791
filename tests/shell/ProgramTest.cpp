// The real program, offscreen, against the service simulator: the automation
// modes' files and exit statuses.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "support/TempDir.h"

namespace jc::shell::testing {
namespace {

// Starts a simulator for each test and runs the built program against it as a child process. SetUp
// has to succeed before run is used, because env gets the simulator's address there.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so test runs do not collide; the simulator
        // reports its choice through the port file.
        simulator.start(JC_SIMULATOR_PATH,
                        {"--port", "0", "--port-file", QString::fromStdString(dir.file("port")), "--quiet"});
        ASSERT_TRUE(simulator.waitForStarted(5000));
        QFile portFile(QString::fromStdString(dir.file("port")));
        // Waits up to 100 * 50 ms = 5 seconds. A file that does not exist yet also has size 0, so
        // it counts as not ready.
        for (int i = 0; i < 100 && portFile.size() == 0; ++i)
            QThread::msleep(50);
        ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
        QString base = "http://127.0.0.1:" + QString::fromLatin1(portFile.readAll()).trimmed();
        env = QProcessEnvironment::systemEnvironment();
        // All of these addresses lead to the one simulator.
        for (const char* name : {"JESTOCALL_SERVICE_URL", "JESTOCALL_SITE_URL", "JESTOCALL_SECURE_URL",
                                 "JESTOCALL_DEV_URL"})
            env.insert(name, base);
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override {
        simulator.terminate();
        simulator.waitForFinished(5000);
    }

    struct Run {
        int code;
        std::string errors;
    };
    // Each run is a first launch: an empty documents folder of its own.
    Run run(const QStringList& args) {
        QProcess program;
        auto e = env;
        // The counter gives data1, data2 and so on, so nothing saved by one run is found by the
        // next.
        e.insert("XDG_DATA_HOME", QString::fromStdString(dir.file("data" + std::to_string(++runs))));
        program.setProcessEnvironment(e);
        program.start(JC_JESTOCALL_PATH, args);
        EXPECT_TRUE(program.waitForFinished(90000));
        return {program.exitCode(), program.readAllStandardError().toStdString()};
    }
    // Each call replaces the previous script. The file is closed when f goes out of scope, so its
    // text is written out before the program starts.
    std::string writeScript(const std::string& text) {
        QFile f(QString::fromStdString(dir.file("steps.jcs")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return dir.file("steps.jcs");
    }

    // Declared before the simulator and so destroyed after it, since the simulator writes its port
    // file here.
    jc::testing::TempDir dir;
    QProcess simulator;
    QProcessEnvironment env;
    int runs = 0;
};

TEST_F(ProgramTest, ScreenshotAndTreeOnceTheLaunchSettled) {
    auto result = run({"--screenshot", QString::fromStdString(dir.file("shot.png")), "--dump-tree",
                       QString::fromStdString(dir.file("tree.json"))});
    ASSERT_EQ(result.code, 0) << result.errors;
    QImage shot(QString::fromStdString(dir.file("shot.png")));
    EXPECT_EQ(shot.size(), QSize(320, 480));
    QFile tree(QString::fromStdString(dir.file("tree.json")));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    auto json = tree.readAll();
    EXPECT_FALSE(QJsonDocument::fromJson(json).isNull());
    // The first launch settles on the terms, over the calling screen.
    EXPECT_TRUE(json.contains("Terms of Service"));
    EXPECT_TRUE(json.contains("phoneTextfield"));
}

// Status 1 means that a step failed while the script ran. Status 2 means that the script could not
// be used at all, because a line is malformed or the file is missing.
TEST_F(ProgramTest, ExitStatusesNameWhatFailed) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"wait-alert \"Terms of Service\" 30\npress Accept\nwait-text \"No such text\" 1\n", 1,
         "script: step 3 (line 3) failed: wait-text \"No such text\" 1"},
        {"wait-alert 30\npress Maybe\n", 1, "the alert has no button \"Maybe\" (it has \"Decline\", \"Accept\")"},
        {"tap\n", 2, "line 1: \"tap\" takes 1 arguments"},
    };
    for (const auto& c : cases) {
        // Each case can wait for the terms alert again because every run starts with empty data.
        auto result = run({"--script", QString::fromStdString(writeScript(c.script))});
        EXPECT_EQ(result.code, c.code) << c.script << result.errors;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
    auto missing = run({"--script", QString::fromStdString(dir.file("missing.jcs"))});
    EXPECT_EQ(missing.code, 2);
}

}  // namespace
}  // namespace jc::shell::testing
