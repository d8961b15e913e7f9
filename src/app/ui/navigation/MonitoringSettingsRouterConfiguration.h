#pragma once

#include "ui/navigation/Router.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The router of one monitoring-settings dialog, made when the dialog opens with the value it was
// opened with (handed to the dialog's first screen) and dropped when it closes.
class MonitoringSettingsRouterConfiguration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(Router* router READ router CONSTANT)
public:
    explicit MonitoringSettingsRouterConfiguration(QObject* parent = nullptr);
    ~MonitoringSettingsRouterConfiguration() override;

    // The monitoring-settings routes the features registered, for a dialog opened with this value.
    static QList<Route> routes(const QVariant& value);

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    // Built on first use, with the value the dialog was opened with.
    Router* router();

Q_SIGNALS:
    void valueChanged();

private:
    QVariant m_value;
    std::unique_ptr<Router> m_router;
};
