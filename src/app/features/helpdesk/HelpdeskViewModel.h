#pragma once

#include "core/BaseViewModel.h"
#include "features/helpdesk/ChatbotMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class SendFeedbackUseCase;
class UserRepository;

// The helpdesk dialog's work: the scripted help chat (it runs here, nothing the user types goes
// into it) and the feedback form, sent with the diagnostic log.
class HelpdeskViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Unknown (undefined) until the user is read, then whether the account has an e-mail address.
    Q_PROPERTY(QVariant hasEmail READ hasEmailValue NOTIFY hasEmailChanged)
    // The e-mail field is shown unless the account is known to have an address: with the user
    // unknown the field is asked for, so sending never waits for a field the user cannot see.
    Q_PROPERTY(bool emailRequired READ emailRequired NOTIFY hasEmailChanged)
    // The entries, each {message, type, issue, issueIcon, showWimsyIcon, confirmationIcon}.
    Q_PROPERTY(QVariantList messages READ messageList NOTIFY conversationChanged)
    // The entries grouped into the rows the dialog shows at dialogWidth: each row a list of
    // indexes into messages.
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY rowsChanged)
    Q_PROPERTY(qreal dialogWidth READ dialogWidth WRITE setDialogWidth NOTIFY rowsChanged)
    Q_PROPERTY(QString email READ email NOTIFY formChanged)
    Q_PROPERTY(QString message READ message NOTIFY formChanged)
    // The attached picture's file, empty when none.
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // Where the picture chooser opens: the user's Pictures folder.
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)
    // The file patterns of the pictures the station can read.
    Q_PROPERTY(QStringList pictureFilters READ pictureFilters CONSTANT)
public:
    // Options share a row only in a dialog wider than this.
    static constexpr qreal pairedOptionsMinWidth = 400;

    struct Services {
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<SendFeedbackUseCase> sendFeedback;

        static Services fromRegistry();
    };

    explicit HelpdeskViewModel(QObject* parent = nullptr);
    HelpdeskViewModel(Services services, QObject* parent = nullptr);

    const std::optional<bool>& hasEmail() const { return m_hasEmail; }
    QVariant hasEmailValue() const { return m_hasEmail ? QVariant(*m_hasEmail) : QVariant(); }
    bool emailRequired() const { return m_hasEmail != true; }
    const QList<ChatbotMessage>& conversation() const { return m_conversation; }
    const QList<ChatbotMessage>& topicMenu() const { return m_topicMenu; }
    bool needsLoading() const { return m_needsLoading; }
    QVariantList messageList() const;
    QVariantList rowList() const;
    qreal dialogWidth() const { return m_dialogWidth; }
    void setDialogWidth(qreal width);
    QString email() const { return m_email; }
    QString message() const { return m_message; }
    QString imagePath() const { return m_imagePath; }
    const QByteArray& imageBytes() const { return m_imageBytes; }
    bool sending() const { return m_sending; }
    static QUrl picturesFolder();
    static QStringList pictureFilters();

    // Which entries share a row at a dialog width: an option followed by another option shares its
    // row with it in a dialog wider than pairedOptionsMinWidth, so topics appear two by two.
    static QList<QList<int>> groupRows(const QList<ChatbotMessage>& messages, qreal dialogWidth);

    // Reads the user (without asking the backend) and opens the conversation.
    Q_INVOKABLE void load();
    // The user tapped the entry at index; only entries with a topic answer.
    Q_INVOKABLE void answerClicked(int index);
    void answerClicked(const ChatbotMessage& message);
    // The user answered the newest unanswered confirmation; with none unanswered nothing happens.
    Q_INVOKABLE void confirmationClicked(bool helpful);
    Q_INVOKABLE void messageChanged(const QString& text);
    Q_INVOKABLE void emailChanged(const QString& text);
    // A picture file chosen by the user (a local path or file URL); an unreadable one is refused
    // with the error dialog and nothing is attached.
    Q_INVOKABLE void pickImage(const QString& source);
    Q_INVOKABLE void deleteImage();
    // Validates, then sends; ignored while a send runs. A failure keeps the form as it is.
    Q_INVOKABLE void sendFeedback();

Q_SIGNALS:
    void hasEmailChanged();
    void conversationChanged();
    void rowsChanged();
    void formChanged();
    void sendingChanged();
    // The feedback reached the backend.
    void feedbackSent();

private:
    QCoro::Task<void> loadConversation();
    QCoro::Task<void> attach(QString path);
    QCoro::Task<void> send();
    void append(const ChatbotMessage& message);
    void setConversation(QList<ChatbotMessage> conversation);
    void setSending(bool sending);

    Services m_services;
    std::optional<bool> m_hasEmail;
    QList<ChatbotMessage> m_topicMenu;
    QList<ChatbotMessage> m_conversation;
    qreal m_dialogWidth = 0;
    QString m_email;
    QString m_message;
    QString m_imagePath;
    QByteArray m_imageBytes;
    bool m_needsLoading = true;
    bool m_sending = false;
};
