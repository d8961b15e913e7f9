#pragma once

#include "ViewModelProbe.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

class MasterViewmodel;
class SubjectViewmodel;

// The probe's account mode: the station's services as start-up registers them, signed in to the
// account, discovery joined as the home screen joins it, then the monitoring screen's view models
// for the subjects: a MasterViewmodel and a registered SubjectViewmodel each. Reports
// {"event":"screen",…}, {"event":"rejected","reason"}, {"event":"error","text"} and each subject as
// ViewModelProbe does.
class AccountProbe : public QObject {
    Q_OBJECT
public:
    AccountProbe(QString email, QString password, QStringList subjectIds, QObject* parent = nullptr);
    ~AccountProbe() override;

    // Signs in and starts watching; false (with an error event) when that failed.
    QCoro::Task<bool> start();
    // One script command: {"subject":ID,"call":…} or {"call":NAME,"args":[…]}.
    void command(const nlohmann::ordered_json& command);
    // Disposes every view model, as leaving the screen does.
    void stop();

private:
    void watch(const QString& subjectId);
    void printScreen();
    void error(const QString& text);
    nlohmann::ordered_json masterCall(const std::string& name, const nlohmann::ordered_json& args);

    QString m_email;
    QString m_password;
    QStringList m_subjectIds;
    QString m_groupId;
    MasterViewmodel* m_master = nullptr;
    std::map<QString, std::unique_ptr<ViewModelProbe>> m_subjects;
};
