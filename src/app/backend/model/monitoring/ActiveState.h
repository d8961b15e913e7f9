#pragma once

#include <QObject>
#include <QString>

// Whether the child is awake, as the camera unit judges it.
namespace ActiveStates {
Q_NAMESPACE
enum class ActiveState { active, inactive, unknown };
Q_ENUM_NS(ActiveState)
} // namespace ActiveStates
using ActiveState = ActiveStates::ActiveState;

// Any case of "active" or "inactive"; anything else is unknown.
ActiveState activeStateFromName(const QString& name);
// The catalogue key of its text: "Awake", "Sleeping", "Disconnected".
QString activeStateTextKey(ActiveState state);
