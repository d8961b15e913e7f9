#pragma once

#include <QList>
#include <QString>

// The help topics the chat offers, in the order it offers them.
enum class ChatbotIssue { pairing, connection, facebookCommunity };

inline const QList<ChatbotIssue> allChatbotIssues { ChatbotIssue::pairing, ChatbotIssue::connection,
    ChatbotIssue::facebookCommunity };

QString chatbotIssueName(ChatbotIssue issue);
// The topic's picture beside the user's choice.
QString chatbotIssueIcon(ChatbotIssue issue);
