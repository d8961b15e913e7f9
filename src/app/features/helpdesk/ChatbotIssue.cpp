#include "features/helpdesk/ChatbotIssue.h"

// Maps each ChatbotIssue to the name the screen receives under a message's "issue" entry, and to
// its icon's asset path. Any value outside the three enumerators gives an empty string.
QString chatbotIssueName(ChatbotIssue issue)
{
    switch (issue) {
    case ChatbotIssue::pairing:
        return QStringLiteral("pairing");
    case ChatbotIssue::connection:
        return QStringLiteral("connection");
    case ChatbotIssue::facebookCommunity:
        return QStringLiteral("facebookCommunity");
    }
    // Reached only for a value that is none of the enumerators, such as an integer cast to the
    // enum.
    return {};
}

QString chatbotIssueIcon(ChatbotIssue issue)
{
    switch (issue) {
    case ChatbotIssue::pairing:
        return QStringLiteral("assets/images/ic_chatbot_pairing.svg");
    case ChatbotIssue::connection:
        return QStringLiteral("assets/images/ic_chatbot_connection.svg");
    case ChatbotIssue::facebookCommunity:
        return QStringLiteral("assets/images/ic_chatbot_facebook.svg");
    }
    return {};
}
