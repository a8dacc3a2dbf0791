#include "data/service/RecordLists.h"

namespace jc::lists {

const RecordList<HistoryPrank>& prankStatus() {
    static const RecordList<HistoryPrank> list{
        "historyprank",
        {
            {"title", [](HistoryPrank& r, const std::string& t) { r.setTitle(t); }},
            {"phone", [](HistoryPrank& r, const std::string& t) { r.setPhone(t); }},
            {"timestamp", [](HistoryPrank& r, const std::string& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](HistoryPrank& r, const std::string& t) { r.setMp3path(t); }},
            {"shareurl", [](HistoryPrank& r, const std::string& t) { r.setShareUrl(t); }},
            {"status", [](HistoryPrank& r, const std::string& t) { r.setStatus(t); }},
        }};
    return list;
}

const RecordList<HistoryPrank>& history() {
    static const RecordList<HistoryPrank> list{
        "entry",
        {
            {"title", [](HistoryPrank& r, const std::string& t) { r.setTitle(t); }},
            {"phone", [](HistoryPrank& r, const std::string& t) { r.setPhone(t); }},
            {"timestamp", [](HistoryPrank& r, const std::string& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](HistoryPrank& r, const std::string& t) { r.setMp3path(t); }},
            {"shareurl", [](HistoryPrank& r, const std::string& t) { r.setShareUrl(t); }},
            {"imagepath", [](HistoryPrank& r, const std::string& t) { r.setImagePath(t); }},
            {"phone2", [](HistoryPrank& r, const std::string& t) { r.setPhone2(t); }},
        }};
    return list;
}

const RecordList<PrankOption>& prankOptions() {
    static const RecordList<PrankOption> list{
        "prankoption",
        {
            {"imagepath", [](PrankOption& r, const std::string& t) { r.setImagePath(t); }},
            {"link", [](PrankOption& r, const std::string& t) { r.setLink(t); }},
            {"title", [](PrankOption& r, const std::string& t) { r.setTitle(t); }},
            {"shortname", [](PrankOption& r, const std::string& t) { r.setShortname(t); }},
            {"catname", [](PrankOption& r, const std::string& t) { r.setCatname(t); }},
            {"timestamp", [](PrankOption& r, const std::string& t) { r.setTimestamp(intValue(t)); }},
            {"count", [](PrankOption& r, const std::string& t) { r.setCount(intValue(t)); }},
            {"rating", [](PrankOption& r, const std::string& t) { r.setRating(floatValue(t)); }},
        }};
    return list;
}

const RecordList<PrankCategory>& prankCategories() {
    static const RecordList<PrankCategory> list{
        "cat",
        {
            {"title", [](PrankCategory& r, const std::string& t) { r.setTitle(t); }},
            {"dbname", [](PrankCategory& r, const std::string& t) { r.setDbname(t); }},
        }};
    return list;
}

const RecordList<SinglePrank>& libraryPranks() {
    static const RecordList<SinglePrank> list{
        "entry",
        {
            {"title", [](SinglePrank& r, const std::string& t) { r.setTitle(t); }},
            {"phone", [](SinglePrank& r, const std::string& t) { r.setPhone(t); }},
            {"timestamp", [](SinglePrank& r, const std::string& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](SinglePrank& r, const std::string& t) { r.setMp3path(t); }},
            {"shareurl", [](SinglePrank& r, const std::string& t) { r.setShareUrl(t); }},
            {"imagepath", [](SinglePrank& r, const std::string& t) { r.setImagePath(t); }},
            {"phone2", [](SinglePrank& r, const std::string& t) { r.setPhone2(t); }},
            {"shortname", [](SinglePrank& r, const std::string& t) { r.setShortname(t); }},
            {"hits", [](SinglePrank& r, const std::string& t) { r.setHits(intValue(t)); }},
            {"rating", [](SinglePrank& r, const std::string& t) { r.setRating(floatValue(t)); }},
            {"contentid", [](SinglePrank& r, const std::string& t) { r.setPrankid(intValue(t)); }},
            {"user", [](SinglePrank& r, const std::string& t) { r.setUser(t); }},
        }};
    return list;
}

const RecordList<Comment>& comments() {
    static const RecordList<Comment> list{
        "entry",
        {
            {"comment", [](Comment& r, const std::string& t) { r.setComment(t); }},
            {"timestamp", [](Comment& r, const std::string& t) { r.setTimestamp(intValue(t)); }},
            {"name", [](Comment& r, const std::string& t) { r.setUser(t); }},
        }};
    return list;
}

}  // namespace jc::lists
