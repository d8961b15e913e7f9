#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a clean quit of the event loop, so the database is closed properly.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);

private:
    static void onSignal(int number);

    static int s_pipe[2];
    QSocketNotifier* m_notifier = nullptr;
};
