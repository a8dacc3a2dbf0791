#include "data/records/SinglePrank.h"

#include "data/records/HistoryPrank.h"

namespace jc {

void SinglePrank::copyDataFromHistoryPrank(const std::shared_ptr<HistoryPrank>& h) {
    // A missing entry empties the nine fields, as reading from nothing would.
    HistoryPrank none;
    const HistoryPrank& from = h ? *h : none;
    setTitle(from.title());
    setTimestamp(from.timestamp());
    setMp3path(from.mp3path());
    setShareUrl(from.shareUrl());
    setHistoryPrankView(from.historyPrankView());
    setStatus(from.status());
    setImagePath(from.imagePath());
    setPhone(from.phone());
    setPhone2(from.phone2());
}

}  // namespace jc
