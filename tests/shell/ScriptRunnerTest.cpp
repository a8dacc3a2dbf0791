#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include "ScreenFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/QtRunLoopBackend.h"
#include "shell/ScriptRunner.h"
#include "support/TempDir.h"

namespace jc::shell::testing {
namespace {

// Scripts wait in real time, so this world runs on the steady clock with the
// run loop driven by Qt, as in the program.
class ScriptRunnerTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RunLoop::main().reset(std::make_shared<SteadyClock>());
        backend = std::make_unique<QtRunLoopBackend>();
        makeScreen();

        field = TextField::initWithFrame({20, 60, 280, 31});
        field->setOutletName("phoneTextfield");
        window->addSubview(field);
        status = Label::initWithFrame({20, 100, 280, 30});
        window->addSubview(status);
        auto send = Button::buttonWithType(ButtonType::RoundedRect);
        send->setFrame({20, 140, 280, 40});
        send->setTitleForState("Send", ControlStateNormal);
        // The answer comes later, from a timer on the run loop.
        send->addAction(
            [this](const std::shared_ptr<View>&) {
                RunLoop::main().addTimer(0.2, false, [this](Timer&) { status->setText("Prank Completed"); });
            },
            ControlEventTouchUpInside);
        window->addSubview(send);
    }
    void TearDown() override {
        backend.reset();
        ScreenFixture::TearDown();
    }

    // Runs a script to its end; returns its exit code and what it reported.
    int run(const std::string& text, std::string* report = nullptr, std::function<double()> clock = {}) {
        auto parsed = parseScript(text);
        EXPECT_EQ(parsed.error, "");
        int code = -1;
        ScriptRunner runner(parsed.steps, *screen, [&](int c) { code = c; });
        if (clock)
            runner.setStepClock(std::move(clock));
        std::string said;
        runner.setReporter([&](const std::string& line) { said += line + "\n"; });
        runner.start();
        QElapsedTimer t;
        t.start();
        while (code < 0 && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (report)
            *report = said;
        return code;
    }

    std::unique_ptr<QtRunLoopBackend> backend;
    std::shared_ptr<TextField> field;
    std::shared_ptr<Label> status;
    jc::testing::TempDir dir;
};

TEST_F(ScriptRunnerTest, AScriptTypesTapsWaitsAndWritesItsFiles) {
    std::string script = "check-layout\n"
                         "type phoneTextfield \"555\"\n"
                         "tap Send\n"
                         "wait-text \"Prank Completed\" 5\n"
                         "screenshot " + dir.file("shot.png") + "\n"
                         "dump-tree " + dir.file("tree.json") + "\n";
    std::string report;
    ASSERT_EQ(run(script, &report), 0) << report;
    EXPECT_EQ(field->text(), "555");
    EXPECT_EQ(status->text(), "Prank Completed");
    QImage shot(QString::fromStdString(dir.file("shot.png")));
    EXPECT_EQ(shot.size(), QSize(320, 480));
    QFile tree(QString::fromStdString(dir.file("tree.json")));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    auto json = tree.readAll();
    EXPECT_FALSE(QJsonDocument::fromJson(json).isNull());
    EXPECT_TRUE(json.contains("Prank Completed"));
    EXPECT_TRUE(json.contains("phoneTextfield"));
}

TEST_F(ScriptRunnerTest, AFailingStepEndsTheScriptAndIsNamed) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"tap Send\nwait-text \"Never shown\" 0.3\ntap Send\n",
         "step 2 (line 2) failed: wait-text \"Never shown\" 0.3: \"Never shown\" was not shown within 0.3 s"},
        {"tap Missing\n", "step 1 (line 1) failed: tap Missing: no view on screen shows \"Missing\""},
        {"type Send 1\n", "step 1 (line 1) failed: type Send 1: \"Send\" is a Button, not a text field"},
        {"wait-gone Send 0.2\n", "\"Send\" was still shown within 0.2 s"},
        // An image that lets touches through but hides the button.
        {"check-layout\n",
         "step 1 (line 1) failed: check-layout: the screen is not usable:\n"
         "Button \"Send\" (20, 140, 280, 40) is drawn over by ImageView (strip) at (0, 150, 320, 35)"},
        {"tap Send\n", "step 1 (line 1) failed: tap Send: \"Send\" is drawn over by ImageView (strip)"},
    };
    std::vector<uint8_t> grey(4 * 4 * 4, 200);
    auto strip = ImageView::initWithImage(Image::fromPixels(4, 4, std::move(grey)));
    strip->setFrame({0, 150, 320, 35});
    strip->setOutletName("strip");
    strip->setUserInteractionEnabled(false);
    for (const auto& c : cases) {
        if (std::string(c.script) == "check-layout\n")
            window->addSubview(strip);
        std::string report;
        EXPECT_EQ(run(c.script, &report), 1) << c.script;
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
    }
}

// A step clock that moves on by a fixed amount at every reading, so a step
// read twice in one attempt would see its time run out between the readings.
TEST_F(ScriptRunnerTest, ASleepPassesWhenItsTimeIsUpAndNeverFailsOnItsOwn) {
    double now = 0;
    auto clock = [&now] { return now += 0.3; };
    std::string report;
    EXPECT_EQ(run("sleep 1\nsleep 2\n", &report, clock), 0) << report;
    // A waiting step still fails at its limit on the same clock.
    now = 0;
    EXPECT_EQ(run("wait-text \"Never shown\" 1\n", &report, clock), 1);
    EXPECT_NE(report.find("was not shown within 1 s"), std::string::npos) << report;
}

}  // namespace
}  // namespace jc::shell::testing
