#pragma once

#include "backend/model/monitoring/ActiveState.h"
#include "backend/model/monitoring/ConnectionStatus.h"
#include "features/monitoring/VideoState.h"

#include <QMetaType>

// Everything a subject's tile draws from: the connection, the child's activity, the switches and
// whether a connection is being made.
struct SubjectUiState {
    Q_GADGET
    Q_PROPERTY(ConnectionStatus connectionStatus MEMBER connectionStatus)
    Q_PROPERTY(ActiveState activeState MEMBER activeState)
    Q_PROPERTY(VideoState videoState MEMBER videoState)
    Q_PROPERTY(bool isConnecting MEMBER isConnecting)
public:
    ConnectionStatus connectionStatus = ConnectionStatus::connecting;
    ActiveState activeState = ActiveState::unknown;
    VideoState videoState;
    bool isConnecting = false;
    bool operator==(const SubjectUiState&) const = default;
};
Q_DECLARE_METATYPE(SubjectUiState)
