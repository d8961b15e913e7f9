/*
 * Gives each ChatbotMessageType the name that ChatbotMessage::toVariantMap puts under "type" for
 * the screen; any value outside the five enumerators gives an empty string.
 */
#include "features/helpdesk/ChatbotMessageType.h"

QString chatbotMessageTypeName(ChatbotMessageType type)
{
    switch (type) {
    case ChatbotMessageType::bot:
        return QStringLiteral("bot");
    case ChatbotMessageType::option:
        return QStringLiteral("option");
    case ChatbotMessageType::selectedOption:
        return QStringLiteral("selectedOption");
    case ChatbotMessageType::answer:
        return QStringLiteral("answer");
    case ChatbotMessageType::confirmation:
        return QStringLiteral("confirmation");
    }
    return {};
}
