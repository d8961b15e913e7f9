#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a signal on the event loop, so a tool can say goodbye before it goes.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);

Q_SIGNALS:
    void stopRequested();

private:
    static void onSignal(int number);

    static int s_pipe[2];
    QSocketNotifier* m_notifier = nullptr;
};
