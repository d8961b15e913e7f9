#pragma once

#include "core/BaseViewModel.h"

#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLogRepository;

// Drives the log viewer: the diagnostic log, generated once each time the screen opens.
class AppLogsViewmodel : public BaseViewModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString logs READ logs NOTIFY logsChanged)
public:
    // Takes the repository from the service registry.
    explicit AppLogsViewmodel(QObject* parent = nullptr);
    explicit AppLogsViewmodel(std::shared_ptr<AppLogRepository> repository, QObject* parent = nullptr);

    QString logs() const { return m_logs; }

    Q_INVOKABLE void load();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void logsChanged();

private:
    std::shared_ptr<AppLogRepository> m_repository;
    QString m_logs;
};
