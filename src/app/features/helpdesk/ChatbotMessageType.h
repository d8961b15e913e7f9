#pragma once

#include <QString>

// The kinds of chat entries: the assistant's text, a topic to tap, the topic the user chose, one
// part of the assistant's answer, and the question whether the answer helped.
enum class ChatbotMessageType { bot, option, selectedOption, answer, confirmation };

QString chatbotMessageTypeName(ChatbotMessageType type);
