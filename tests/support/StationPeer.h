#pragma once

#include "media/PeerConnection.h"
#include "media/VideoRenderer.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"

#include <QObject>
#include <QString>

#include <memory>

// The station's side of one peer connection as a subject session sets it up: a broker connection
// of its own, a Messenger, the PeerConnection and its two renderers. Going away ends them in the
// order that leaves nothing running behind a test: the connection first (engine, capture, watchdog),
// then the subscriptions, then the broker client.
struct StationPeer {
    QString id;
    std::shared_ptr<MqttProviderImpl> provider;
    std::shared_ptr<Messenger> messenger;
    std::shared_ptr<PeerConnection> connection;
    VideoRenderer local;
    VideoRenderer remote;
    QObject subscriber;

    StationPeer() = default;
    StationPeer(const StationPeer&) = delete;
    StationPeer& operator=(const StationPeer&) = delete;
    virtual ~StationPeer() { teardown(); }

    void teardown()
    {
        if (connection)
            connection->stop();
        connection.reset();
        if (messenger)
            messenger->unsubscribeFromAll();
        messenger.reset();
        provider.reset();
    }
};
