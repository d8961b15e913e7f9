#pragma once

#include <QByteArray>
#include <QObject>

#include <nlohmann/json.hpp>

class QSocketNotifier;

// Commands for the scripted mode: one JSON object per line on standard input. A line that is not a
// JSON object is reported as an event and skipped.
class ScriptInput : public QObject {
    Q_OBJECT
public:
    explicit ScriptInput(QObject* parent = nullptr);

Q_SIGNALS:
    // Standard input has ended.
    void ended();
    void command(const nlohmann::ordered_json& command);

private:
    void readAvailable();

    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
