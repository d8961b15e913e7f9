#pragma once

#include "SessionProbe.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

class SubjectViewmodel;

// One subject's view model in the probe's account mode: its session reported as SessionProbe does,
// and the view model's own values as {"event":"viewModel",…} at start and after every change.
class ViewModelProbe : public QObject {
    Q_OBJECT
public:
    explicit ViewModelProbe(SubjectViewmodel* model, QObject* parent = nullptr);

    // The parent's switches, stopMonitoring and dispose by name; throws std::invalid_argument for an
    // unknown name or unfit arguments.
    nlohmann::ordered_json call(const std::string& name, const nlohmann::ordered_json& args);

private Q_SLOTS:
    void scheduleState();

private:
    void printState();

    QPointer<SubjectViewmodel> m_model;
    QString m_subjectId;
    SessionProbe m_session;
    nlohmann::ordered_json m_lastState;
    bool m_statePending = false;
};
