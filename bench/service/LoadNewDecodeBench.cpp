// Decoding a 15-message list answer into records, against parsing the same body with
// QJsonDocument alone. Prints both and their ratio; the decoding should cost at most
// twice the bare parse.

#include "ServiceAnswers.h"
#include "WeiboProtocol.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace velmor;

namespace {

const QByteArray &body()
{
    // Built once and shared, so both benchmarks read the same 15-message bytes.
    static const QByteArray answer = velmor::test::loadNewAnswer(15);
    return answer;
}

void DecodeIntoRecords(benchmark::State &state)
{
    for (auto _ : state) {
        TLoadNewResponse response;
        // The UTF-8 conversion is inside the loop, so the decoding figure includes it.
        QString text = QString::fromUtf8(body());
        ReadLoadNewAnswer(body(), kLoadAction, response, text);
        // The iteration is marked as an error unless all 15 records decode.
        if (response.data.size() != 15)
            state.SkipWithError("the answer did not decode");
        benchmark::DoNotOptimize(response.data.data());
    }
    // Yields bytes per second over the body size, comparable between the two benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
BENCHMARK(DecodeIntoRecords);

void BareQJsonParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(body());
        if (!doc.isObject())
            state.SkipWithError("the answer did not parse");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}
BENCHMARK(BareQJsonParse);

// Keeps the time per iteration of every benchmark of the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Results are keyed by benchmark name; a name reported twice keeps its last value.
            realTime[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> realTime;
    std::map<std::string, double> cpuTime;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] gives 0 for a benchmark that did not run, so a filtered run prints no ratio.
    // Example: 40 µs to decode and 25 µs to parse gives 1.60.
    const double decodeCpu = reporter.cpuTime["DecodeIntoRecords"];
    const double parseCpu = reporter.cpuTime["BareQJsonParse"];
    const double decodeReal = reporter.realTime["DecodeIntoRecords"];
    const double parseReal = reporter.realTime["BareQJsonParse"];
    if (decodeCpu > 0 && parseCpu > 0 && decodeReal > 0 && parseReal > 0)
        std::printf("body %lld bytes; decode/parse ratio: %.2f CPU time, %.2f wall time (target <= 2.00)\n",
                    static_cast<long long>(body().size()), decodeCpu / parseCpu, decodeReal / parseReal);
    benchmark::Shutdown();
    return 0;
}
