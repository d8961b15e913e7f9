/*
 * Opens the monitoring screen once at start for all subjects in the account, or for the requested
 * ones. It follows the router's location changes, and the first time the location is "/home" it
 * runs open(). That coroutine fetches the group id and its subjects, picks the chosen ones, warns
 * about requested ids the account lacks, and passes the broker settings to the discoverer. It then
 * pushes "/master" with the chosen subject maps. Any failure is logged and ends the attempt, and
 * it is never retried.
 */
#include "features/monitoring/MonitorOnStart.h"

#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/ScreenState.h"
#include "logging/Logger.h"
#include "ui/navigation/Router.h"

MonitorOnStart::MonitorOnStart(StartOptions::Monitor request, Router& router, Services services, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_router(router)
    , m_services(std::move(services))
{
    connect(&m_router, &Router::locationChanged, this, &MonitorOnStart::onLocation);
}

void MonitorOnStart::onLocation()
{
    if (m_done || m_router.location() != QLatin1String("/home"))
        return;
    // This is set before open() starts, so a later return to "/home" never starts it again, even
    // after a failure.
    m_done = true;
    QCoro::connect(open(), this, [] {});
}

QCoro::Task<void> MonitorOnStart::open()
{
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Monitoring at start failed: ") + group.exceptionText());
        co_return;
    }
    const auto subjects = co_await m_services.subjects->getSubjects(*group.value(), true);
    if (!subjects.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Monitoring at start failed: ") + subjects.exceptionText());
        co_return;
    }
    QVariantList chosen;
    for (const ApiSubject& subject : *subjects.value()) {
        // all takes every subject even when ids are also given; chosen keeps the account's order.
        if (m_request.all || m_request.subjectIds.contains(subject.uuid))
            chosen.append(ScreenState::subjectMap(subject));
    }
    // Unknown requested ids only produce a warning; the known ones are still opened.
    for (const QString& id : std::as_const(m_request.subjectIds)) {
        const bool known = std::any_of(subjects.value()->begin(), subjects.value()->end(),
            [&](const ApiSubject& subject) { return subject.uuid == id; });
        if (!known)
            Logger::warning(LogType::flow, QStringLiteral("Monitoring at start: no subject ") + id + QStringLiteral(" in the account"));
    }
    if (chosen.isEmpty()) {
        Logger::warning(LogType::flow, QStringLiteral("Monitoring at start: no subject to monitor"));
        co_return;
    }
    // Errors from fetching the settings come through as exceptions, so no screen opens without the
    // discoverer's settings.
    try {
        m_services.discoverer->setSettings(co_await m_services.mqttSettings->getMqttSettings(*group.value()));
    } catch (const std::exception& error) {
        Logger::error(LogType::flow, QStringLiteral("Monitoring at start failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    Logger::debug(LogType::flow, QStringLiteral("Monitoring at start: %1 subject(s)").arg(chosen.size()));
    m_router.push(QStringLiteral("/master"), chosen);
}
