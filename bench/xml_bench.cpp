// The record-list reader on a 5 MB history answer, against bare expat with
// empty handlers on the same bytes, in alternating rounds (CPU time of each
// arm). The reader's time counts the freeing of its records: a user waits for
// both. Target: at least
// 0.8 times bare expat's throughput (reader_ratio).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <fstream>
#include <memory>
#include <string>

#include "Rounds.h"

#include "data/service/RecordLists.h"
#include "platform/core/XmlParser.h"

namespace {

std::string makeHistoryAnswer(size_t bytes) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history>\n";
    s.reserve(bytes + 1024);
    for (int i = 0; s.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        s += "  <entry>\n    <title>Angry Neighbor &amp; Friends " + n + "</title>\n";
        s += "    <phone>(555) 123-" + n + "</phone>\n";
        s += "    <timestamp>" + std::to_string(1300000000 + i) + "</timestamp>\n";
        s += "    <mp3path>http://service.example/recordings/" + n + ".mp3</mp3path>\n";
        s += "    <shareurl>http://service.example/share-page.php?id=" + n + "</shareurl>\n";
        s += "    <imagepath>/images/thumbs/prank" + std::to_string(i % 97) + ".gif</imagepath>\n";
        s += "    <phone2>(null)</phone2>\n  </entry>\n";
    }
    s += "</history>\n";
    return s;
}

const std::string& historyAnswer() {
    static const std::string xml = makeHistoryAnswer(5 * 1024 * 1024);
    return xml;
}

// Peak resident size of this process in KiB since the last resetPeak().
long peakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The peak resident size is the process's whole-life figure unless it is
// reset: without this every repetition after the first reads the first one's
// peak and shows no growth.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

struct EmptyDelegate : jc::XmlParserDelegate {};

void XMLCALL emptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL emptyEnd(void*, const XML_Char*) {}
void XMLCALL emptyText(void*, const XML_Char*, int) {}

bool bareExpat(const std::string& xml) {
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, emptyStart, emptyEnd);
    XML_SetCharacterDataHandler(p, emptyText);
    auto status = XML_Parse(p, xml.data(), int(xml.size()), 1);
    XML_ParserFree(p);
    return status == XML_STATUS_OK;
}

// Each round: bare expat, the platform parser with a delegate that does
// nothing (what the reader's parser costs beyond expat) and the reader with
// the freeing of its records, in turning order.
void BM_RecordListReaderAgainstBareExpat(benchmark::State& state) {
    const std::string& xml = historyAnswer();
    auto parser = jc::XmlParser::initWithData(xml);
    size_t records = 0;
    bool ok = true;
    jcbench::Rounds rounds;
    rounds.add("expat", [&] { return jcbench::cpuTimed([&] { ok &= bareExpat(xml); }); });
    rounds.add("parser", [&] {
        EmptyDelegate empty;
        return jcbench::cpuTimed([&] {
            parser->setDelegate(&empty);
            ok &= parser->parse();
            parser->setDelegate(nullptr);
        });
    });
    rounds.add("reader", [&] {
        return jcbench::cpuTimed([&] {
            auto reader = std::make_unique<jc::RecordListReader<jc::HistoryPrank>>(jc::lists::history());
            ok &= reader->parse(*parser);
            records = reader->records().size();
            reader.reset();
        });
    });
    for (auto _ : state)
        rounds.round();
    if (!ok)
        state.SkipWithError("a parse failed");
    rounds.report(state);
    state.counters["records"] = double(records);
    state.counters["reader_ratio"] = rounds.seconds(0) / rounds.seconds(2);
    state.counters["parser_ratio"] = rounds.seconds(0) / rounds.seconds(1);
}
BENCHMARK(BM_RecordListReaderAgainstBareExpat)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });

// A 50 MB answer read the way the history request reads it: the bytes go to
// the parser without a copy and are let go once the records are made. The
// counter is the growth of the peak resident size over the answer's size.
void BM_RecordListReader50MBMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = makeHistoryAnswer(50 * 1024 * 1024);
        const double size = double(bytes.size());
        if (!resetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        const long before = peakRssKb();
        state.ResumeTiming();
        auto parser = jc::XmlParser::initWithData(std::move(bytes));
        jc::RecordListReader<jc::HistoryPrank> reader(jc::lists::history());
        reader.parse(*parser);
        parser.reset();
        auto records = reader.takeRecords();
        state.PauseTiming();
        state.counters["records"] = double(records.size());
        state.counters["peak_growth_per_answer_byte"] = double(peakRssKb() - before) * 1024.0 / size;
        records.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordListReader50MBMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });

}  // namespace

BENCHMARK_MAIN();
