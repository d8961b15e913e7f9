/*
 * The builders copy the whole message and replace one field, so the original never changes. A
 * conversation list changes by storing the returned copy in place of an entry. toVariantMap
 * flattens a message into texts and a flag for QML.
 */
#include "features/helpdesk/ChatbotMessage.h"

ChatbotMessage::ChatbotMessage(QString message, ChatbotMessageType type, std::optional<ChatbotIssue> issue,
    bool showWimsyIcon, std::optional<QString> confirmationIcon)
    : m_message(std::move(message))
    , m_type(type)
    , m_issue(issue)
    , m_showWimsyIcon(showWimsyIcon)
    , m_confirmationIcon(std::move(confirmationIcon))
{ }

ChatbotMessage ChatbotMessage::withMessage(QString message) const
{
    // The copy keeps every other field, including an answered confirmation's icon.
    ChatbotMessage copy = *this;
    copy.m_message = std::move(message);
    return copy;
}

ChatbotMessage ChatbotMessage::withType(ChatbotMessageType type) const
{
    ChatbotMessage copy = *this;
    copy.m_type = type;
    return copy;
}

ChatbotMessage ChatbotMessage::withIssue(std::optional<ChatbotIssue> issue) const
{
    ChatbotMessage copy = *this;
    copy.m_issue = issue;
    return copy;
}

ChatbotMessage ChatbotMessage::withShowWimsyIcon(bool show) const
{
    ChatbotMessage copy = *this;
    copy.m_showWimsyIcon = show;
    return copy;
}

ChatbotMessage ChatbotMessage::withConfirmationIcon(std::optional<QString> icon) const
{
    ChatbotMessage copy = *this;
    copy.m_confirmationIcon = std::move(icon);
    return copy;
}

QVariantMap ChatbotMessage::toVariantMap() const
{
    // Absent optionals become empty strings, and issueIcon is derived from the issue. An issue of
    // pairing gives "pairing" and the pairing icon path; no issue gives two empty strings.
    return {
        { QStringLiteral("message"), m_message },
        { QStringLiteral("type"), chatbotMessageTypeName(m_type) },
        { QStringLiteral("issue"), m_issue ? chatbotIssueName(*m_issue) : QString() },
        { QStringLiteral("issueIcon"), m_issue ? chatbotIssueIcon(*m_issue) : QString() },
        { QStringLiteral("showWimsyIcon"), m_showWimsyIcon },
        { QStringLiteral("confirmationIcon"), m_confirmationIcon.value_or(QString()) },
    };
}
