// The sign-in forms' e-mail check (one anchored RFC 822 expression) next to the simplest check
// that still needs the whole text to be one address, ^[^@\s]+@[^@\s]+$, on the same texts: a
// typical address, the longest address the mail standards allow (254 characters) and a 10,000-
// character paste without "@". Both expressions are compiled once. The closing note gives each
// text's time as a ratio to the simple check's.
#include "RatioReporter.h"
#include "ui/forms/FormValidator.h"

#include <QRegularExpression>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

QString typicalAddress()
{
    return QStringLiteral("jana.novakova+kids@example-mail.cz");
}

// 64 characters before "@" (the most a local part may have) and a domain of 63-character labels,
// 254 characters in all.
QString longestAddress()
{
    QString domain = QString(63, QLatin1Char('d')) + QLatin1Char('.') + QString(63, QLatin1Char('e')) + QLatin1Char('.')
        + QString(56, QLatin1Char('f')) + QStringLiteral(".example.cz");
    return QString(64, QLatin1Char('l')) + QLatin1Char('@') + domain.left(189);
}

// Something pasted by mistake: a long token without white space or "@" (the worst case for both
// expressions: all of it is read before the "@" is missed).
QString pasteWithoutAt()
{
    QString text;
    const QString piece = QStringLiteral("Zm9vYmFyLWJhei1xdXV4LTEyMzQ1Njc4OTA.");
    while (text.size() < 10000)
        text += piece;
    return text.left(10000);
}

const QRegularExpression& simpleExpression()
{
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(QStringLiteral(R"(^[^@\s]+@[^@\s]+$)"));
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

void rfc822(benchmark::State& state, QString text)
{
    FormValidator::emailRegex();
    bool valid = false;
    for (auto _ : state) {
        valid = FormValidator::emailRegex().match(text).hasMatch();
        benchmark::DoNotOptimize(valid);
    }
    state.SetLabel(valid ? "valid" : "invalid");
}

void simple(benchmark::State& state, QString text)
{
    simpleExpression();
    bool valid = false;
    for (auto _ : state) {
        valid = simpleExpression().match(text).hasMatch();
        benchmark::DoNotOptimize(valid);
    }
    state.SetLabel(valid ? "valid" : "invalid");
}
} // namespace

int main(int argc, char** argv)
{
    const std::pair<const char*, QString> texts[] = {
        { "typical", typicalAddress() },
        { "254 characters", longestAddress() },
        { "10000-character paste", pasteWithoutAt() },
    };
    for (const auto& [name, text] : texts) {
        benchmark::RegisterBenchmark((std::string("rfc822/") + name).c_str(), rfc822, text);
        benchmark::RegisterBenchmark((std::string("simple/") + name).c_str(), simple, text);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTime of the RFC 822 check as a ratio to ^[^@\\s]+@[^@\\s]+$ on the same text:\n");
    for (const auto& [name, text] : texts) {
        const double own = reporter.times[std::string("rfc822/") + name];
        const double baseline = reporter.times[std::string("simple/") + name];
        if (baseline > 0)
            std::printf("  %-24s %6.2f  (%d characters)\n", name, own / baseline, int(text.size()));
    }
    benchmark::Shutdown();
    return 0;
}
