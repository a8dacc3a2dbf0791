// The record-list reader on a 5 MB history answer, against bare expat with
// empty handlers on the same bytes. Target: at least 0.7 times bare expat's
// throughput.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>

#include <memory>
#include <string>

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

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_RecordListReader(benchmark::State& state) {
    auto parser = jc::XmlParser::initWithData(historyAnswer());
    size_t records = 0;
    for (auto _ : state) {
        auto reader = std::make_unique<jc::RecordListReader<jc::HistoryPrank>>(jc::lists::history());
        bool ok = reader->parse(*parser);
        benchmark::DoNotOptimize(ok);
        // The records outlive the reader in the program; freeing them is not
        // the reader's work.
        state.PauseTiming();
        records = reader->records().size();
        reader.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(historyAnswer().size()));
}
BENCHMARK(BM_RecordListReader)->Unit(benchmark::kMillisecond);

// The platform parser with a delegate that does nothing: what the reader
// costs beyond the parser it stands on.
struct EmptyDelegate : jc::XmlParserDelegate {};

void BM_PlatformParserEmptyDelegate(benchmark::State& state) {
    auto parser = jc::XmlParser::initWithData(historyAnswer());
    EmptyDelegate empty;
    parser->setDelegate(&empty);
    for (auto _ : state) benchmark::DoNotOptimize(parser->parse());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(historyAnswer().size()));
}
BENCHMARK(BM_PlatformParserEmptyDelegate)->Unit(benchmark::kMillisecond);

void XMLCALL emptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL emptyEnd(void*, const XML_Char*) {}
void XMLCALL emptyText(void*, const XML_Char*, int) {}

void BM_BareExpat(benchmark::State& state) {
    const std::string& xml = historyAnswer();
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, emptyStart, emptyEnd);
        XML_SetCharacterDataHandler(p, emptyText);
        auto status = XML_Parse(p, xml.data(), int(xml.size()), 1);
        benchmark::DoNotOptimize(status);
        XML_ParserFree(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_BareExpat)->Unit(benchmark::kMillisecond);

// A 50 MB answer read the way the history request reads it: the bytes go to
// the parser without a copy and are let go once the records are made. The
// counter is the growth of the peak resident size over the answer's size.
void BM_RecordListReader50MBMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = makeHistoryAnswer(50 * 1024 * 1024);
        const double size = double(bytes.size());
        const long before = maxRssKb();
        state.ResumeTiming();
        auto parser = jc::XmlParser::initWithData(std::move(bytes));
        jc::RecordListReader<jc::HistoryPrank> reader(jc::lists::history());
        reader.parse(*parser);
        parser.reset();
        auto records = reader.takeRecords();
        state.PauseTiming();
        state.counters["records"] = double(records.size());
        state.counters["peak_growth_per_answer_byte"] = double(maxRssKb() - before) * 1024.0 / size;
        records.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordListReader50MBMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
