// Decoding and routing of received publications to 8 Messengers on one thread, next to parsing the
// same JSON alone. Both report publications per second (items_per_second); the last line gives their
// ratio. No log sink takes debug records here (no log database), as in a station whose log keeps
// only warnings.
#include "RatioReporter.h"

#include "core/ServiceRegistry.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// A topic and its raw payload, as the provider would receive them.
struct Publication {
    QString topic;
    QByteArray payload;
};

// Fifteen publications in all: a battery and an audioLevel status for each of S0 to S6, plus one
// discovery pong on the group topic.
QList<Publication> publications()
{
    QList<Publication> list;
    for (int subject = 0; subject < 7; ++subject) {
        const QString prefix = QStringLiteral("wimsy3/g/S%1/status/").arg(subject);
        list.append({prefix + QStringLiteral("battery"),
                     R"({"data":{"level":77,"state":"charging"},"sender":"unit","timestamp":1700000000000,"type":"status","subtype":"battery"})"});
        list.append({prefix + QStringLiteral("audioLevel"),
                     R"({"data":{"audioLevel":12},"sender":"unit","timestamp":1700000000000,"type":"status","subtype":"audioLevel"})"});
    }
    list.append({QStringLiteral("wimsy3/g/deviceDiscovery"),
                 R"({"data":{"version":"1","platform":"ios","role":"slave","subjectIds":["S0"],"deviceName":"Crib"},"sender":"unit","timestamp":1700000000000,"type":"info","subtype":"pong"})"});
    return list;
}

// Baseline that parses each payload with nlohmann ordered_json; summing the key counts keeps the
// parse from being optimized away.
void parseOnly(benchmark::State& state)
{
    const auto list = publications();
    std::size_t keys = 0;
    for (auto _ : state) {
        for (const auto& publication : list) {
            auto json = nlohmann::ordered_json::parse(publication.payload.constData(),
                                                      publication.payload.constData() + publication.payload.size());
            keys += json.size();
        }
    }
    benchmark::DoNotOptimize(keys);
    state.SetItemsProcessed(state.iterations() * list.size());
}

// Eight Messengers share one provider: a discovery one with no subject that takes info, and
// masters for S0 to S6 that each take status, info and rtc. Every callback increments delivered.
void decodeAndRouteToEightMessengers(benchmark::State& state)
{
    ServiceRegistry::instance().reset();
    auto provider = std::make_shared<MqttProviderImpl>();
    std::vector<std::shared_ptr<Messenger>> messengers;
    QObject subscriber;
    std::size_t delivered = 0;
    const auto count = [&delivered](const std::shared_ptr<const BaseMessage>&) { ++delivered; };
    MqttSettings discovery;
    discovery.deviceId = QStringLiteral("station");
    discovery.groupId = QStringLiteral("g");
    messengers.push_back(Messenger::make(discovery, provider));
    messengers.back()->subscribe(CoreMessageType::info, &subscriber, count);
    for (int subject = 0; subject < 7; ++subject) {
        MqttSettings session = discovery;
        session.subjectId = QStringLiteral("S%1").arg(subject);
        session.role = DeviceRole::master;
        messengers.push_back(Messenger::make(session, provider));
        for (const auto type : {CoreMessageType::status, CoreMessageType::info, CoreMessageType::rtc})
            messengers.back()->subscribe(type, &subscriber, count);
    }
    const auto list = publications();
    for (auto _ : state) {
        // Each publication is handed to the provider as if it had been received from the broker.
        for (const auto& publication : list)
            provider->deliver(publication.topic, publication.payload);
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * list.size());
    // The average number of subscriber callbacks per publication shows how widely each one was
    // routed.
    state.counters["deliveries_per_publication"] = double(delivered) / double(state.iterations() * list.size());
    // The Messengers are released before the provider they were made with, and the registry is
    // reset last.
    messengers.clear();
    provider.reset();
    ServiceRegistry::instance().reset();
}

} // namespace

BENCHMARK(parseOnly);
BENCHMARK(decodeAndRouteToEightMessengers);

int main(int argc, char** argv)
{
    // The Qt objects that the messaging code creates need an application instance to exist first.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Times are keyed by benchmark name; a benchmark excluded by a filter is simply missing from
    // the map.
    const auto route = reporter.times.find("decodeAndRouteToEightMessengers");
    const auto parse = reporter.times.find("parseOnly");
    // Times are per iteration (every publication once), in nanoseconds.
    const double perPublicationUs = 1e3 * double(publications().size());
    // The ratio is printed only when both benchmarks ran and the parse time is positive, which
    // keeps a division by zero out of the output.
    if (route != reporter.times.end() && parse != reporter.times.end() && parse->second > 0)
        std::printf("\nDecoding and routing a publication to 8 Messengers takes %.2f times parsing its JSON alone "
                    "(%.2f us vs %.2f us per publication).\n",
            route->second / parse->second, route->second / perPublicationUs, parse->second / perPublicationUs);
    benchmark::Shutdown();
    return 0;
}
