/*
 * Drives a table and an alert through the on-screen widget and checks both the painted pixels and
 * the calls that reach the delegates. Touches go in as clicks, drags and wheel events in screen
 * points; the answers are gathered in small recording delegates. ModelDriver is then asked what
 * the screen shows, so that picture, model and driver are held to the same state.
 */
#include <QWheelEvent>

#include "ScreenFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "shell/ModelDriver.h"

namespace jc::shell::testing {
namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 30; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                                  IndexPath ip) override {
        // A cell that scrolled away may come back here with another row's text, so the text and
        // accessory are set below for new and reused cells alike.
        auto cell = table->dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath ip) override {
        selected.push_back(ip.row);
    }
    std::vector<int> selected;
};

class TableTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        table = TableView::initWithFrameStyle({0, 20, 320, 460}, TableViewStyle::Plain);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        makeScreen();
    }
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
};

TEST_F(TableTest, RowsShowTheirTextSeparatorsAndAccessories) {
    QImage img = shot();
    // Row 0 is at 20..64: text ink on the left, the chevron on the right, a separator at the bottom.
    EXPECT_GT(inkPixels(img, QRect(10, 22, 100, 40), Qt::white), 40);
    EXPECT_GT(inkPixels(img, QRect(285, 30, 20, 24), Qt::white), 10);
    EXPECT_EQ(inkPixels(img, QRect(200, 30, 60, 24), Qt::white), 0);
    EXPECT_GT(inkPixels(img, QRect(150, 63, 20, 1), Qt::white, 20), 10);
}

TEST_F(TableTest, AClickOnARowSelectsItAndShowsTheSelection) {
    // Rows are 44 points high and the table starts at 20, so row 2 spans 108 to 152 and its middle
    // is 130.
    click({160, 20 + 44 * 2 + 22});
    EXPECT_EQ(rows->selected, std::vector<int>{2});
    // x = 200 is in the part of the row without text or chevron, so the colour read is the
    // selection's own.
    QColor lit = shot().pixelColor(200, 20 + 44 * 2 + 22);
    EXPECT_GT(lit.blue(), lit.red() + 100);
}

TEST_F(TableTest, DragAndWheelScrollTheTableAndADragSelectsNothing) {
    drag({160, 400}, {160, 200});
    // Pulling the finger up from 400 to 200 moves the content by about 200 points; the offset may
    // differ by up to 12.
    EXPECT_NEAR(table->contentOffset().y, 200, 12);
    EXPECT_TRUE(rows->selected.empty());
    double before = table->contentOffset().y;
    QPointF pos = screen->toWidget({160, 240});
    // An angle delta of -120 is one notch of a common wheel turned towards the user; the pixel
    // delta is left empty.
    QWheelEvent wheel(pos, screen->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(screen.get(), &wheel);
    EXPECT_GT(table->contentOffset().y, before + 20);
    // What the screen shows moved with it.
    ModelDriver driver(*screen);
    // The offset is now above 208 (at least 188 after the drag, plus 20). Row 0 ends at 44 and is
    // gone, while row 8, at 352 to 396, is still in view.
    EXPECT_FALSE(driver.textShown("Row 0"));
    EXPECT_TRUE(driver.textShown("Row 8"));
}

class Answers : public AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>&, int index) override {
        clicked.push_back(index);
    }
    std::vector<int> clicked;
};

using AlertTest = ScreenFixture;

TEST_F(AlertTest, AnAlertShowsOverTheScreenTakesEveryTouchAndAnswersItsButtons) {
    int under = 0;
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    // The button fills the area behind the alert, so a touch that got through anywhere below y =
    // 20 would raise the count.
    button->setFrame({0, 20, 320, 460});
    button->addAction([&](const std::shared_ptr<View>&) { ++under; }, ControlEventTouchUpInside);
    window->addSubview(button);
    auto answers = std::make_shared<Answers>();
    // The cancel title takes index 0 and the others follow, so "Accept" is button 1.
    auto alert = AlertView::initWithTitle("Terms of Service", "By pressing 'accept':", answers, "Decline", {"Accept"});
    alert->show();
    makeScreen();
    ModelDriver driver(*screen);
    EXPECT_TRUE(driver.modalShown(true, "Terms of Service"));
    // The flag chooses between alert and sheet, and an empty title matches whatever is up: no
    // sheet is shown here.
    EXPECT_FALSE(driver.modalShown(false, ""));

    // The screen behind is dimmed, the box is dark blue.
    QImage img = shot();
    EXPECT_LT(img.pixelColor(5, 470).lightness(), 200);
    ASSERT_FALSE(alert->subviews().empty());
    // The first subview is taken to be the box. Its frame is used directly as image pixels, which
    // needs a shot at scale 1 and an alert that starts at the screen's origin.
    Rect box = alert->subviews().front()->frame();
    QColor boxColor = img.pixelColor(int(box.midX()), int(box.maxY()) - 4);
    EXPECT_GT(boxColor.blue(), boxColor.red() + 40);
    auto accept = alert->buttonAtIndex(1);
    // A null target view converts to the coordinates that click() takes.
    Rect r = accept->convertRectToView(accept->bounds(), nullptr);

    click({5, 470});  // outside the alert: nothing
    EXPECT_EQ(under, 0);
    EXPECT_TRUE(answers->clicked.empty());
    click(r.center());
    EXPECT_EQ(answers->clicked, std::vector<int>{1});
    // Answering also takes the alert down, not just calls the delegate.
    EXPECT_FALSE(driver.modalShown(true, ""));
    EXPECT_EQ(under, 0);

    // The driver presses by title and names the buttons there are.
    auto again = AlertView::initWithTitle("Empty Phone Field", "", answers, "OK");
    again->show();
    std::string why;
    EXPECT_FALSE(driver.press("Cancel", why));
    EXPECT_EQ(why, "the alert has no button \"Cancel\" (it has \"OK\")");
    EXPECT_TRUE(driver.press("OK", why));
    // The failed press on "Cancel" adds no entry; "OK" is the cancel button and so reports 0 after
    // the earlier 1.
    EXPECT_EQ(answers->clicked, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace jc::shell::testing
