#pragma once

#include "core/StartOptions.h"

#include <QObject>

#include <qcorotask.h>

#include <memory>

class DeviceDiscoverer;
class MqttSettingsRepository;
class Router;
class SubjectsRepository;
class UserRepository;

// The development variant's `--monitor`: the first time the window reaches "/home", the account's
// children (all, or the ids asked for) are opened on "/master". Discovery is given the account's
// broker settings first, as the home screen would, so the sessions find their camera units.
class MonitorOnStart : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<SubjectsRepository> subjects;
        std::shared_ptr<MqttSettingsRepository> mqttSettings;
        std::shared_ptr<DeviceDiscoverer> discoverer;
    };

    MonitorOnStart(StartOptions::Monitor request, Router& router, Services services, QObject* parent = nullptr);

private:
    void onLocation();
    QCoro::Task<void> open();

    StartOptions::Monitor m_request;
    Router& m_router;
    Services m_services;
    bool m_done = false;
};
