#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the helpdesk form hands to SendFeedbackUseCase: the message as typed, the e-mail text
// (possibly empty) and the prepared picture, when one is attached.
struct SendFeedbackInput {
    QString message;
    QString email;
    std::optional<QByteArray> image;
};
