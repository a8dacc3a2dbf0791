/*
 * Builds the tables that say which XML element fills which field of a record. Each function holds
 * one constant table: the name of the element that stands for a record, then pairs of a child
 * element name and a small function that passes the text to a setter. A table is made on the first
 * call, which the language keeps to a single thread, and the returned reference stays valid for
 * later calls. Numeric fields go through intValue() or floatValue(), so text without digits stores
 * 0 instead of failing.
 */
#include "data/service/RecordLists.h"

namespace jc::lists {

// Fills the same record type as history(), but reads `status` and has no entry for `imagepath` or
// `phone2`. This table never sets those two fields, so code using these records can't count on
// them.
const RecordList<HistoryPrank>& prankStatus() {
    static const RecordList<HistoryPrank> list{
        "historyprank",
        {
            {"title", [](HistoryPrank& r, std::string&& t) { r.setTitle(t); }},
            {"phone", [](HistoryPrank& r, std::string&& t) { r.setPhone(t); }},
            {"timestamp", [](HistoryPrank& r, std::string&& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](HistoryPrank& r, std::string&& t) { r.setMp3path(t); }},
            {"shareurl", [](HistoryPrank& r, std::string&& t) { r.setShareUrl(t); }},
            {"status", [](HistoryPrank& r, std::string&& t) { r.setStatus(t); }},
        }};
    return list;
}

// Shares the record element `entry` with libraryPranks() and comments(), so the element name alone
// does not tell the lists apart; the caller must pick the table that fits the request. Unlike
// prankStatus(), it has no `status` entry.
const RecordList<HistoryPrank>& history() {
    static const RecordList<HistoryPrank> list{
        "entry",
        {
            {"title", [](HistoryPrank& r, std::string&& t) { r.setTitle(t); }},
            {"phone", [](HistoryPrank& r, std::string&& t) { r.setPhone(t); }},
            {"timestamp", [](HistoryPrank& r, std::string&& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](HistoryPrank& r, std::string&& t) { r.setMp3path(t); }},
            {"shareurl", [](HistoryPrank& r, std::string&& t) { r.setShareUrl(t); }},
            {"imagepath", [](HistoryPrank& r, std::string&& t) { r.setImagePath(t); }},
            {"phone2", [](HistoryPrank& r, std::string&& t) { r.setPhone2(t); }},
        }};
    return list;
}

// Three fields are converted from text: `timestamp` and `count` to 32-bit integers, `rating` to a
// float. A rating of "4.5" is stored as 4.5, and a count of "12 calls" as 12, because conversion
// stops at the first character that is not a digit.
const RecordList<PrankOption>& prankOptions() {
    static const RecordList<PrankOption> list{
        "prankoption",
        {
            {"imagepath", [](PrankOption& r, std::string&& t) { r.setImagePath(std::move(t)); }},
            {"link", [](PrankOption& r, std::string&& t) { r.setLink(std::move(t)); }},
            {"title", [](PrankOption& r, std::string&& t) { r.setTitle(std::move(t)); }},
            {"shortname", [](PrankOption& r, std::string&& t) { r.setShortname(std::move(t)); }},
            {"catname", [](PrankOption& r, std::string&& t) { r.setCatname(std::move(t)); }},
            {"timestamp", [](PrankOption& r, std::string&& t) { r.setTimestamp(intValue(t)); }},
            {"count", [](PrankOption& r, std::string&& t) { r.setCount(intValue(t)); }},
            {"rating", [](PrankOption& r, std::string&& t) { r.setRating(floatValue(t)); }},
        }};
    return list;
}

// Both fields are plain text, moved into the record without conversion.
const RecordList<PrankCategory>& prankCategories() {
    static const RecordList<PrankCategory> list{
        "cat",
        {
            {"title", [](PrankCategory& r, std::string&& t) { r.setTitle(std::move(t)); }},
            {"dbname", [](PrankCategory& r, std::string&& t) { r.setDbname(std::move(t)); }},
        }};
    return list;
}

// The element name and the setter differ for `contentid`, which is stored through setPrankid().
// Keep the string as the answer spells it when renaming the field.
const RecordList<SinglePrank>& libraryPranks() {
    static const RecordList<SinglePrank> list{
        "entry",
        {
            {"title", [](SinglePrank& r, std::string&& t) { r.setTitle(std::move(t)); }},
            {"phone", [](SinglePrank& r, std::string&& t) { r.setPhone(std::move(t)); }},
            {"timestamp", [](SinglePrank& r, std::string&& t) { r.setTimestamp(intValue(t)); }},
            {"mp3path", [](SinglePrank& r, std::string&& t) { r.setMp3path(std::move(t)); }},
            {"shareurl", [](SinglePrank& r, std::string&& t) { r.setShareUrl(std::move(t)); }},
            {"imagepath", [](SinglePrank& r, std::string&& t) { r.setImagePath(std::move(t)); }},
            {"phone2", [](SinglePrank& r, std::string&& t) { r.setPhone2(std::move(t)); }},
            {"shortname", [](SinglePrank& r, std::string&& t) { r.setShortname(std::move(t)); }},
            {"hits", [](SinglePrank& r, std::string&& t) { r.setHits(intValue(t)); }},
            {"rating", [](SinglePrank& r, std::string&& t) { r.setRating(floatValue(t)); }},
            {"contentid", [](SinglePrank& r, std::string&& t) { r.setPrankid(intValue(t)); }},
            {"user", [](SinglePrank& r, std::string&& t) { r.setUser(std::move(t)); }},
        }};
    return list;
}

// The author arrives as `name` here but as `user` in libraryPranks(); both end in setUser() of
// their own record type.
const RecordList<Comment>& comments() {
    static const RecordList<Comment> list{
        "entry",
        {
            {"comment", [](Comment& r, std::string&& t) { r.setComment(std::move(t)); }},
            {"timestamp", [](Comment& r, std::string&& t) { r.setTimestamp(intValue(t)); }},
            {"name", [](Comment& r, std::string&& t) { r.setUser(std::move(t)); }},
        }};
    return list;
}

}  // namespace jc::lists
