#pragma once

#include "core/platform/PlatformHelper.h"

#include <QList>
#include <QString>

// A platform whose locale name a test chooses, and that keeps the notifications it is asked to show
// instead of showing them. `tap` plays the user clicking the one shown last.
class RecordingPlatformHelper : public PlatformHelper {
public:
    struct Shown {
        int id = 0;
        QString title;
        QString payload;
        QString body;
        bool operator==(const Shown&) const = default;
    };

    explicit RecordingPlatformHelper(QString localeName = QStringLiteral("en_US"))
        : m_localeName(std::move(localeName))
    { }
    void initLocalNotificationsPlugin(TapHandler onTap) override { m_onTap = std::move(onTap); }
    void showLocalNotification(int id, const QString& title, const QString& payload, const QString& body) override
    {
        shown.append({ id, title, payload, body });
    }
    void cancelLocalNotifications() override { ++cancelled; }
    bool isNotificationsPermissionGranted() const override { return true; }
    void setLocaleName(QString localeName) { m_localeName = std::move(localeName); }

    void tap(const QString& payload) const
    {
        if (m_onTap)
            m_onTap(payload);
    }

    QList<Shown> shown;
    int cancelled = 0;

protected:
    QString platformLocaleName() const override { return m_localeName; }

private:
    QString m_localeName;
    TapHandler m_onTap;
};
