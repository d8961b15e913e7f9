// What preparing a feedback costs at its largest: a full log database (10001 records of 300
// characters) cut to the size limit with every credential blanked, a 4000x3000 photo read, scaled
// to 1920 pixels and encoded as JPEG, both in Base64, and the JSON body. Measured beside its two
// largest parts alone: generateAppLogs (what the log viewer pays) and decoding the same photo.
//
// Run: scripts/bench FeedbackPreparationBench. The ratios to read off are
// BM_PrepareFeedbackRequest / BM_GenerateAppLogs and BM_PrepareFeedbackRequest / BM_DecodeJpeg.
#include "backend/model/feedback/SendFeedbackInput.h"
#include "backend/repository/AppLogReposiotryImpl.h"
#include "backend/repository/FeedbackRepository.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/SendFeedbackUseCase.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "features/helpdesk/FeedbackPicture.h"
#include "logging/DatabaseHelper.h"
#include "logging/LogEntity.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Never called: the benchmark stops before the request would leave.
class UnusedFeedbackRepository : public FeedbackRepository {
public:
    QCoro::Task<Result<void>> sendFeedback(FeedbackRequest) override { co_return Result<void>::success(); }
};

// A station's state as a long-running one has it, made once for all benchmarks.
struct Fixture {
    Fixture()
    {
        initVariant(BuildVariant::production());
        database = std::make_shared<DatabaseHelper>(dir.filePath(QStringLiteral("wimsy_lite.db")));
        const QString filler(280, QLatin1Char('x'));
        database->inTransaction([&] {
            for (int index = 0; index < 10001; ++index) {
                database->insert(LogEntity::make(LogLevel::debug, LogType::mqtt,
                    QStringLiteral("record %1 ").arg(index, 5, 10, QLatin1Char('0')) + filler));
            }
        });
        preferences = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("preferences.conf")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        QCoro::waitFor(preferences->setString(PreferenceKeys::accessToken, QStringLiteral("access-token-5f1e")));
        QCoro::waitFor(preferences->setString(PreferenceKeys::refreshToken, QStringLiteral("refresh-token-77aa")));
        QCoro::waitFor(preferences->setString(PreferenceKeys::fcmToken, QStringLiteral("push-token-03cd")));
        QCoro::waitFor(preferences->setString(PreferenceKeys::serverSettings,
            QStringLiteral(R"({"mqttServer":{"hostname":"h","password":"broker-pass","port":1,"user":"u"}})")));
        appLogs = std::make_shared<AppLogReposiotryImpl>(database, preferences);
        useCase
            = std::make_shared<SendFeedbackUseCase>(appLogs, std::make_shared<UnusedFeedbackRepository>(), preferences);

        photo = dir.filePath(QStringLiteral("photo.jpg"));
        QImage image(4000, 3000, QImage::Format_RGB32);
        // A gradient, so the JPEG is not trivially small.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        image.save(photo, "JPEG", 90);
    }

    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<AppLogReposiotryImpl> appLogs;
    std::shared_ptr<SendFeedbackUseCase> useCase;
    QString photo;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_PrepareFeedbackRequest(benchmark::State& state)
{
    Fixture& station = fixture();
    for (auto _ : state) {
        const Result<AppLogParts> log = QCoro::waitFor(station.appLogs->generateAppLogParts());
        const QStringList credentials = QCoro::waitFor(station.useCase->heldCredentials());
        SendFeedbackInput input;
        input.message = QStringLiteral("The picture freezes.");
        input.image = FeedbackPicture::prepare(station.photo);
        const QByteArray body = SendFeedbackUseCase::buildRequest(input, *log.value(), credentials).toJson();
        benchmark::DoNotOptimize(body.size());
        state.counters["bodyBytes"] = double(body.size());
    }
}
BENCHMARK(BM_PrepareFeedbackRequest)->Unit(benchmark::kMillisecond);

void BM_GenerateAppLogs(benchmark::State& state)
{
    Fixture& station = fixture();
    for (auto _ : state) {
        const Result<QString> log = QCoro::waitFor(station.appLogs->generateAppLogs());
        benchmark::DoNotOptimize(log.value()->size());
    }
}
BENCHMARK(BM_GenerateAppLogs)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state)
{
    Fixture& station = fixture();
    for (auto _ : state) {
        QImageReader reader(station.photo);
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The preference store and the log database answer through the event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
