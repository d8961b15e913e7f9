#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A named channel between the host program and the application: the host invokes a method with
// arguments (maps with text keys, texts, numbers, flags, lists) and the application's handler
// answers. Calls made before a handler exists wait for it, in order. Channels are found by name,
// one per name and process.
class MethodChannel {
public:
    struct Reply {
        bool ok = true;
        QVariant value;
        QString errorCode;
        QString errorMessage;
        QVariant errorDetails;

        static Reply success(QVariant value = {}) { return { true, std::move(value), {}, {}, {} }; }
        static Reply error(QString code, QString message = {}, QVariant details = {})
        {
            return { false, {}, std::move(code), std::move(message), std::move(details) };
        }
    };
    using Handler = std::function<Reply(const QString& method, const QVariant& arguments)>;
    using ReplyCallback = std::function<void(const Reply& reply)>;

    // The process's channel of that name, made on first use.
    static std::shared_ptr<MethodChannel> named(const QString& name);

    explicit MethodChannel(QString name);

    const QString& name() const { return m_name; }
    bool hasHandler() const { return bool(m_handler); }
    // Installs the handler and hands it every call that waited for one.
    void setMethodCallHandler(Handler handler);
    // Calls the handler now, or once it is installed; the reply goes to onReply when given.
    void invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback onReply = {});

private:
    struct Call {
        QString method;
        QVariant arguments;
        ReplyCallback onReply;
    };

    QString m_name;
    Handler m_handler;
    QList<Call> m_waiting;
};
