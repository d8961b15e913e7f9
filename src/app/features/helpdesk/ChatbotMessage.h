#pragma once

#include "features/helpdesk/ChatbotIssue.h"
#include "features/helpdesk/ChatbotMessageType.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One entry of the help chat. Immutable: a change is a copy made with one of the with… builders.
class ChatbotMessage {
public:
    static inline const QString yesIcon = QStringLiteral("assets/images/ic_chatbot_yes.svg");
    static inline const QString noIcon = QStringLiteral("assets/images/ic_chatbot_no.svg");

    ChatbotMessage(QString message, ChatbotMessageType type, std::optional<ChatbotIssue> issue = std::nullopt,
        bool showWimsyIcon = false, std::optional<QString> confirmationIcon = std::nullopt);

    const QString& message() const { return m_message; }
    ChatbotMessageType type() const { return m_type; }
    // The topic of an option or of the user's choice.
    const std::optional<ChatbotIssue>& issue() const { return m_issue; }
    // The assistant's avatar beside the entry.
    bool showWimsyIcon() const { return m_showWimsyIcon; }
    // The picture of the user's reply to a confirmation; none while it is unanswered.
    const std::optional<QString>& confirmationIcon() const { return m_confirmationIcon; }

    ChatbotMessage withMessage(QString message) const;
    ChatbotMessage withType(ChatbotMessageType type) const;
    ChatbotMessage withIssue(std::optional<ChatbotIssue> issue) const;
    ChatbotMessage withShowWimsyIcon(bool show) const;
    ChatbotMessage withConfirmationIcon(std::optional<QString> icon) const;

    bool isUnansweredConfirmation() const { return m_type == ChatbotMessageType::confirmation && !m_confirmationIcon; }
    // For the screen: message, type, issue, showWimsyIcon, confirmationIcon and issueIcon (texts,
    // empty where absent).
    QVariantMap toVariantMap() const;

    bool operator==(const ChatbotMessage&) const = default;

private:
    QString m_message;
    ChatbotMessageType m_type;
    std::optional<ChatbotIssue> m_issue;
    bool m_showWimsyIcon = false;
    std::optional<QString> m_confirmationIcon;
};
