#include "data/records/SinglePrank.h"

#include "data/records/HistoryPrank.h"

namespace jc {

void SinglePrank::copyDataFromHistoryPrank(const std::shared_ptr<HistoryPrank>& h) {
    // A missing entry empties the nine fields, as reading from nothing would.
    HistoryPrank none;
    const HistoryPrank& from = h ? *h : none;
    setTitle(ownedText(from.title()));
    setTimestamp(from.timestamp());
    setMp3path(ownedText(from.mp3path()));
    setShareUrl(ownedText(from.shareUrl()));
    setHistoryPrankView(from.historyPrankView());
    setStatus(ownedText(from.status()));
    setImagePath(ownedText(from.imagePath()));
    setPhone(ownedText(from.phone()));
    setPhone2(ownedText(from.phone2()));
}

}  // namespace jc
