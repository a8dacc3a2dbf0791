// The image loader and its cache in the documents folder.
#include <gtest/gtest.h>

#include <future>

#include "ServiceFixture.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/ImageFiles.h"

namespace jc::testing {
namespace {

// A 1 x 1 GIF.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

// Receives the hand-back and owns the view the image goes into. The fixture holds it by shared
// pointer, so resetting that one pointer lets both the handler's target and the view go, which the
// last test relies on.
struct Cell {
    void imageLoaded(std::shared_ptr<LoadImageOperation> op) {
        // The image is in place before the handler runs.
        imageWhenHandled = view->image();
        got.push_back(std::move(op));
    }
    std::shared_ptr<ImageView> view = ImageView::create();
    std::shared_ptr<Image> imageWhenHandled;
    std::vector<std::shared_ptr<LoadImageOperation>> got;
};

class ImageLoader : public ServiceTest {
protected:
    // Runs one operation from queue to hand-back while turning the main loop. It does not clear
    // got: with an entry left from an earlier load, the wait could end when the operation finishes
    // but before its own handler has run. Tests that load again therefore clear got or swap the
    // cell first.
    void load(const std::shared_ptr<LoadImageOperation>& op) {
        controller->queue()->addOperation(op);
        // Handed back, and finished: the cache file is written by then.
        waitFor([&] { return !cell->got.empty() && op->isFinished(); });
    }
    std::string thumbUrl(const std::string& name) { return service.baseUrl() + "/images/thumbs/" + name; }
    bool cached(const std::string& name) { return files::exists(documents.file(name)); }

    std::shared_ptr<Cell> cell = std::make_shared<Cell>();
    std::shared_ptr<Image> placeholder = Image::fromBytes(kGif, ImageUse::Thumbnail);
    // Bound to the cell of the moment. After a test replaces cell, it has to call this again, as a
    // handler made earlier still points to the old one.
    LoadImageOperation::Handler handler() { return {cell, &Cell::imageLoaded}; }
};

TEST(ImageCacheName, LastPathComponentQueryAndAll) {
    struct Case {
        int width;
        const char* url;
        const char* name;
    };
    // The width goes in front as w51, is left out at 0 and is kept as w-3 when negative. The rest
    // is what follows the last slash once trailing slashes are gone. That slash may lie inside the
    // query: the image.php address yields y.png&width=51&height=36, so its parameters become part
    // of the name.
    const Case cases[] = {
        {51, "http://h/images/thumbs/x.gif", "w51x.gif"},
        {51, "http://h/images/thumbs/x.gif//", "w51x.gif"},
        {0, "http://h/images/thumbs/x.gif", "x.gif"},
        {51, "http://h/image.php?src=/images/thumbs/y.png&width=51&height=36", "w51y.png&width=51&height=36"},
        {-3, "plain", "w-3plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadImageOperation::cacheFileName(c.width, c.url), c.name) << c.url;
}

TEST_F(ImageLoader, PutsTheImageInItsViewRemovesTheIndicatorAndCachesTheBytes) {
    service.on("/images/thumbs/x.gif", kGif);
    auto holder = View::create();
    auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    holder->addSubview(spinner);
    auto op = LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), spinner, 51);
    load(op);
    // This is the image seen from inside the handler, so a view filled only after the hand-back
    // fails here. It is asserted because the next line goes through the pointer.
    ASSERT_TRUE(cell->imageWhenHandled);
    EXPECT_EQ(cell->imageWhenHandled->pixelWidth(), 1);
    EXPECT_FALSE(spinner->superview());
    // Only the form with a width alone keeps the address and caches.
    EXPECT_FALSE(cached("w51x.gif"));

    // A fresh cell starts with an empty got and an empty view, so the second load cannot pass on
    // what the first one left.
    cell = std::make_shared<Cell>();
    auto caching = LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51);
    load(caching);
    // Compares the whole file with what the server sent, zero bytes included: the cache holds the
    // download itself, not a re-encoded image.
    EXPECT_EQ(Functions::applicationDataFromFile("w51x.gif"), kGif);
}

TEST_F(ImageLoader, AFailedDownloadKeepsThePlaceholderAndWritesNothing) {
    auto holder = View::create();
    auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    holder->addSubview(spinner);
    cell->view->setImage(placeholder);
    // A 404 page is no image; nothing of it is cached.
    auto op = LoadImageOperation::initWithImageUrl(thumbUrl("gone.gif"), cell->view, handler(), spinner);
    load(op);
    // Compares pointers: the view must still hold the very object set above. load() returned, so
    // the handler ran for the failed download too, and the operation then carries a null image.
    EXPECT_EQ(cell->view->image(), placeholder);
    EXPECT_FALSE(spinner->superview());
    EXPECT_FALSE(op->image());

    cell->got.clear();
    // The form with a width alone is the one that caches, so the missing file below shows that the
    // 404 body was held back, not that caching was off.
    auto cachingMiss = LoadImageOperation::initWithImageUrl(thumbUrl("gone.gif"), cell->view, handler(), 51);
    load(cachingMiss);
    EXPECT_FALSE(cached("w51gone.gif"));

    refuseConnections();
    cell->got.clear();
    auto unreachable = LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51);
    load(unreachable);
    EXPECT_EQ(cell->view->image(), placeholder);
    EXPECT_FALSE(cached("w51x.gif"));
}

TEST_F(ImageLoader, AnExistingCacheFileIsKeptUnlessItNoLongerDecodes) {
    // A valid 3 x 2 PNG under a .gif name. It differs from kGif in its bytes, so the comparison
    // below tells a kept file from a rewritten one.
    const std::string older = pngFile(3, 2);
    ASSERT_TRUE(Functions::writeApplicationData(older, "w51x.gif"));
    service.on("/images/thumbs/x.gif", kGif);
    load(LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51));
    EXPECT_TRUE(cell->view->image()) << "the new download is still shown";
    EXPECT_EQ(Functions::applicationDataFromFile("w51x.gif"), older);

    // A file cut short (a crash while it was written) or one past the limits
    // is no cache: the screens load the image again and it takes its place.
    for (const std::string& spoilt : {older.substr(0, older.size() / 2), gifFile(1100, 1)}) {
        ASSERT_TRUE(Functions::writeApplicationData(spoilt, "w51x.gif"));
        // A spoilt file yields null here instead of a partial or oversized image. Of the two, the
        // first is half a PNG and the second is whole but 1100 pixels wide, past the 1024 allowed
        // for thumbnails.
        EXPECT_FALSE(LoadImageOperation::cachedImage("w51x.gif"));
        cell->got.clear();
        load(LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51));
        EXPECT_EQ(Functions::applicationDataFromFile("w51x.gif"), kGif);
        auto cached = LoadImageOperation::cachedImage("w51x.gif");
        ASSERT_TRUE(cached);
        // One pixel is the width of kGif; the file that was replaced would have given 3 or 1100.
        EXPECT_EQ(cached->pixelWidth(), 1);
    }
}

TEST_F(ImageLoader, AnImagePastTheLimitsIsRefusedBeforeDecodingAndNeverCached) {
    // 35 bytes declaring 8192 x 8192, a PNG bomb of a few kilobytes, a real
    // JPEG one pixel too wide for a thumbnail.
    const unsigned char bomb[] = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0,  // screen
                                  0xff, 0xff, 0xff, 0, 0, 0,                                    // colours
                                  ',', 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20, 0,                   // frame
                                  0x02, 0x02, 0x44, 0x01, 0x00, ';'};
    static_assert(sizeof bomb == 35);
    // The length is passed because the array holds zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    const std::string gifBomb(reinterpret_cast<const char*>(bomb), sizeof bomb);
    service.on("/images/thumbs/a.gif", gifBomb);
    service.on("/images/thumbs/b.png", pngBomb(8192, 8192));
    service.on("/images/thumbs/c.jpg", jpegFile(1025, 4));
    cell->view->setImage(placeholder);
    for (const char* name : {"a.gif", "b.png", "c.jpg"}) {
        SCOPED_TRACE(name);
        // One capture for each name, so a refusal logged for an earlier image cannot satisfy the
        // checks for this one.
        log::Capture captured;
        cell->got.clear();
        auto op = LoadImageOperation::initWithImageUrl(thumbUrl(name), cell->view, handler(), 51);
        load(op);
        EXPECT_FALSE(op->image());
        EXPECT_EQ(cell->view->image(), placeholder);
        EXPECT_FALSE(cached(std::string("w51") + name));
        EXPECT_TRUE(captured.contains("Image refused (thumbnail): ")) << captured.text();
        // The reason is checked as well as the result: a null image alone could also come from a
        // failed download or a broken file.
        EXPECT_TRUE(captured.contains("is past the limit of 1024 x 1024")) << captured.text();
    }
}

TEST_F(ImageLoader, CacheFilesWaitForLoadsUnderWayButNotForLong) {
    // One image hangs on the server; another loads meanwhile. Its file waits
    // behind the load still under way, but at most about a second.
    std::promise<void> release;
    // Shared because the answer is stored in a std::function, which needs a copyable callable, and
    // a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    service.on("/images/thumbs/slow.gif", [released](const SeenRequest&) {
        released.wait();
        return kGif;
    });
    service.on("/images/thumbs/x.gif", kGif);
    auto slowCell = std::make_shared<Cell>();
    auto slow = LoadImageOperation::initWithImageUrl(thumbUrl("slow.gif"), slowCell->view,
                                                     LoadImageOperation::Handler(slowCell, &Cell::imageLoaded), 51);
    controller->queue()->addOperation(slow);
    // The service records a request before it answers, so this returns while the slow load is
    // still hanging. Without it the second load might start and finish first.
    waitFor([&] { return !service.requests("/images/thumbs/slow.gif").empty(); });
    auto op = LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51);
    load(op);
    // Still empty, so the file checked next was written with the slow load unfinished.
    EXPECT_TRUE(slowCell->got.empty());
    EXPECT_EQ(Functions::applicationDataFromFile("w51x.gif"), kGif);
    // Has to come before the test ends, as TearDown waits for the queue and the slow operation
    // would hold it up.
    release.set_value();
    waitFor([&] { return !slowCell->got.empty() && slow->isFinished(); });
    EXPECT_TRUE(cached("w51slow.gif"));
}

TEST_F(ImageLoader, AViewOrTargetThatWentAwayIsLeftAlone) {
    service.on("/images/thumbs/x.gif", kGif);
    std::weak_ptr<ImageView> view = cell->view;
    auto op = LoadImageOperation::initWithImageUrl(thumbUrl("x.gif"), cell->view, handler(), 51);
    cell.reset();
    // The operation and its handler are alive at this point, so this proves that neither keeps the
    // view alive.
    EXPECT_TRUE(view.expired());
    controller->queue()->addOperation(op);
    // load() cannot be used here, since it reads got through cell, which is now null. Waiting for
    // the queue and then draining the main loop gives a stray hand-back its chance to run.
    controller->queue()->waitUntilAllOperationsAreFinished();
    RunLoop::main().drain();
    EXPECT_TRUE(op->image());
    EXPECT_TRUE(cached("w51x.gif")) << "the cache does not depend on the screen";
}

}  // namespace
}  // namespace jc::testing
