/*
 * Runs the help chat and the feedback form. The chat is m_conversation, a list that only
 * setConversation replaces. load builds the opening. answerClicked appends a choice, its answer
 * and a confirmation. confirmationClicked answers the newest open confirmation and offers
 * m_topicMenu again. rowList groups the list into rows for the dialog's width. The form keeps
 * message, e-mail and picture until sendFeedback validates them and send passes them to the use
 * case, with m_sending blocking repeats.
 */
#include "features/helpdesk/HelpdeskViewModel.h"

#include "backend/images/UploadPicture.h"
#include "backend/model/feedback/SendFeedbackInput.h"
#include "backend/repository/UserRepository.h"
#include "backend/usecase/SendFeedbackUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/HelpdeskEmptyEmailException.h"
#include "core/exceptions/HelpdeskEmptyMessageException.h"
#include "core/exceptions/HelpdeskInvalidEmailException.h"
#include "features/helpdesk/FeedbackPicture.h"
#include "l10n/AppLocalizations.h"
#include "logging/helper/Logger.h"
#include "ui/forms/FormValidator.h"

namespace {

// Pairing gives five parts, connection six, the community two; each becomes one answer entry.
QStringList answerParts(ChatbotIssue issue, const AppLocalizations& texts)
{
    switch (issue) {
    case ChatbotIssue::pairing:
        return { texts.chatbot_answer_2_part1(), texts.chatbot_answer_2_part2(), texts.chatbot_answer_2_part3(),
            texts.chatbot_answer_2_part4(), texts.chatbot_answer_2_part5() };
    case ChatbotIssue::connection:
        return { texts.chatbot_answer_3_part1(), texts.chatbot_answer_3_part2(), texts.chatbot_answer_3_part3(),
            texts.chatbot_answer_3_part4(), texts.chatbot_answer_3_part5(), texts.chatbot_answer_3_part6() };
    case ChatbotIssue::facebookCommunity:
        return { texts.facebook_comunity_answer_1(), texts.facebook_comunity_answer_2() };
    }
    return {};
}

// The text of the option entry a user taps for this topic.
QString optionText(ChatbotIssue issue, const AppLocalizations& texts)
{
    switch (issue) {
    case ChatbotIssue::pairing:
        return texts.chatbot_question_2();
    case ChatbotIssue::connection:
        return texts.chatbot_question_3();
    case ChatbotIssue::facebookCommunity:
        return texts.facebook_comunity();
    }
    return {};
}

} // namespace

HelpdeskViewModel::Services HelpdeskViewModel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    // The default constructor takes both services from the registry; the other constructor uses
    // the ones it is given.
    return { registry.getShared<UserRepository>(), registry.getShared<SendFeedbackUseCase>() };
}

HelpdeskViewModel::HelpdeskViewModel(QObject* parent)
    : HelpdeskViewModel(Services::fromRegistry(), parent)
{ }

HelpdeskViewModel::HelpdeskViewModel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{ }

QVariantList HelpdeskViewModel::messageList() const
{
    QVariantList list;
    // Entry i of the list is m_conversation[i], the index that rowList's rows and
    // answerClicked(int) use.
    for (const ChatbotMessage& entry : m_conversation)
        list.append(entry.toVariantMap());
    return list;
}

QVariantList HelpdeskViewModel::rowList() const
{
    QVariantList list;
    // Each row becomes a list of message indexes; a paired row holds two, the rest hold one.
    for (const QList<int>& row : groupRows(m_conversation, m_dialogWidth)) {
        QVariantList indexes;
        for (int index : row)
            indexes.append(index);
        list.append(QVariant(indexes));
    }
    return list;
}

QUrl HelpdeskViewModel::picturesFolder()
{
    return UploadPicture::picturesFolder();
}

QStringList HelpdeskViewModel::pictureFilters()
{
    return UploadPicture::pictureFilters();
}

void HelpdeskViewModel::setDialogWidth(qreal width)
{
    if (qFuzzyCompare(m_dialogWidth, width))
        return;
    const bool paired = m_dialogWidth > pairedOptionsMinWidth;
    m_dialogWidth = width;
    if (paired != (width > pairedOptionsMinWidth))
        Q_EMIT rowsChanged();
}

QList<QList<int>> HelpdeskViewModel::groupRows(const QList<ChatbotMessage>& messages, qreal dialogWidth)
{
    // For the opening's types bot, bot, bot, option, option, option on a wide dialog, the result
    // is [0], [1], [2], [3,4], [5]. The last option has no partner and stands alone. On a narrow
    // dialog every entry gets its own row.
    const bool pairOptions = dialogWidth > pairedOptionsMinWidth;
    QList<QList<int>> rows;
    for (int index = 0; index < messages.size(); ++index) {
        const bool sharesRow = pairOptions && index + 1 < messages.size()
            && messages.at(index).type() == ChatbotMessageType::option
            && messages.at(index + 1).type() == ChatbotMessageType::option;
        if (sharesRow) {
            rows.append(QList<int> { index, index + 1 });
            ++index;
        } else {
            rows.append(QList<int> { index });
        }
    }
    return rows;
}

void HelpdeskViewModel::load()
{
    // Runs with loading, so the screen waits until the opening is built or the error is published.
    run([this]() -> QCoro::Task<void> { co_await loadConversation(); });
}

QCoro::Task<void> HelpdeskViewModel::loadConversation()
{
    const Result<UserResponse> user = co_await m_services.users->getUser(false);
    // Nothing is touched once the screen has gone away during the request.
    if (isDisposed())
        co_return;
    if (!user.isSuccess()) {
        publishError(user.exception());
        co_return;
    }
    m_hasEmail = user.value()->hasEmail();
    Q_EMIT hasEmailChanged();

    const auto texts = AppLocalizations::of(this);
    // The menu is a prompt plus one option per issue, in allChatbotIssues order. Each option
    // carries its issue so a tap can find its answer.
    m_topicMenu = { ChatbotMessage(texts->chatbot_intro_3(), ChatbotMessageType::bot) };
    for (ChatbotIssue issue : allChatbotIssues)
        m_topicMenu.append(ChatbotMessage(optionText(issue, *texts), ChatbotMessageType::option, issue));

    // The greeting carries the avatar. With the second intro and the four menu entries, the
    // opening has six entries.
    QList<ChatbotMessage> opening { ChatbotMessage(
                                        texts->chatbot_intro_1(), ChatbotMessageType::bot, std::nullopt, true),
        ChatbotMessage(texts->chatbot_intro_2(), ChatbotMessageType::bot) };
    opening.append(m_topicMenu);
    setConversation(std::move(opening));
    // Menus offered again later carry the avatar on their prompt; the first one follows the
    // greeting, which already shows it.
    m_topicMenu[0] = m_topicMenu.at(0).withShowWimsyIcon(true);
    // Set only after success; a failed load leaves it as it was.
    m_needsLoading = false;
}

void HelpdeskViewModel::answerClicked(int index)
{
    // Out-of-range indexes from the screen are ignored.
    if (index < 0 || index >= m_conversation.size())
        return;
    answerClicked(m_conversation.at(index));
}

void HelpdeskViewModel::answerClicked(const ChatbotMessage& message)
{
    // Only entries with an issue react to a tap: options and earlier choices. Prompts, answers and
    // confirmations do nothing.
    if (!message.issue())
        return;
    const ChatbotIssue issue = *message.issue();
    const auto texts = AppLocalizations::of(this);
    QList<ChatbotMessage> conversation = m_conversation;
    // The reply is the choice, then the answer parts (avatar on the first only), then the
    // confirmation; for connection that appends 1 + 6 + 1 = 8 entries.
    conversation.append(ChatbotMessage(message.message(), ChatbotMessageType::selectedOption, issue));
    const QStringList parts = answerParts(issue, *texts);
    for (qsizetype part = 0; part < parts.size(); ++part)
        conversation.append(ChatbotMessage(parts.at(part), ChatbotMessageType::answer, std::nullopt, part == 0));
    conversation.append(ChatbotMessage(texts->chatbot_confirmation(), ChatbotMessageType::confirmation));
    setConversation(std::move(conversation));
}

void HelpdeskViewModel::confirmationClicked(bool helpful)
{
    // The newest unanswered question: the last entry while the user answers in order, but an old
    // Yes or No tapped after a newer menu never turns an option into an answer.
    qsizetype target = -1;
    for (qsizetype index = m_conversation.size() - 1; index >= 0; --index) {
        if (m_conversation.at(index).isUnansweredConfirmation()) {
            target = index;
            break;
        }
    }
    // With no open question the tap does nothing, so a second tap on an answered one adds no extra
    // menu.
    if (target < 0)
        return;
    QList<ChatbotMessage> conversation = m_conversation;
    conversation[target]
        = conversation.at(target).withConfirmationIcon(helpful ? ChatbotMessage::yesIcon : ChatbotMessage::noIcon);
    // Later menus start with the prompt that carries the avatar since load.
    conversation.append(m_topicMenu);
    setConversation(std::move(conversation));
}

void HelpdeskViewModel::setConversation(QList<ChatbotMessage> conversation)
{
    // After disposal the conversation stays as it was and no signal fires.
    if (isDisposed())
        return;
    m_conversation = std::move(conversation);
    Q_EMIT conversationChanged();
    // The rows are derived from the list, so they change with it.
    Q_EMIT rowsChanged();
}

void HelpdeskViewModel::messageChanged(const QString& text)
{
    // Setting the same text again emits nothing.
    if (m_message == text)
        return;
    m_message = text;
    Q_EMIT formChanged();
}

void HelpdeskViewModel::emailChanged(const QString& text)
{
    if (m_email == text)
        return;
    m_email = text;
    Q_EMIT formChanged();
}

void HelpdeskViewModel::pickImage(const QString& source)
{
    const QString path = UploadPicture::localPath(source);
    // An empty path means there is no local file to read; the current picture stays.
    if (path.isEmpty())
        return;
    run([this, path]() -> QCoro::Task<void> { co_await attach(path); });
}

QCoro::Task<void> HelpdeskViewModel::attach(QString path)
{
    // The picture is scaled and encoded off the main thread; on failure the earlier attachment is
    // kept.
    const Result<QByteArray> picture = co_await FeedbackPicture::prepareInBackground(path);
    if (isDisposed())
        co_return;
    if (!picture.isSuccess()) {
        publishError(picture.exception());
        co_return;
    }
    // Path and bytes change together; the bytes are what send uploads.
    m_imagePath = path;
    m_imageBytes = *picture.value();
    Q_EMIT formChanged();
}

void HelpdeskViewModel::deleteImage()
{
    // With nothing attached there is no change to signal.
    if (m_imagePath.isEmpty() && m_imageBytes.isEmpty())
        return;
    m_imagePath.clear();
    m_imageBytes.clear();
    Q_EMIT formChanged();
}

void HelpdeskViewModel::sendFeedback()
{
    // m_sending is set before the task starts and cleared in send, so presses in between are
    // ignored.
    if (m_sending)
        return;
    if (m_hasEmail != true) {
        // The typed e-mail is checked only when the account is not known to have one; with
        // allowEmpty false, an empty field yields emailEmpty.
        const AuthError emailError = FormValidator::emailValidationError(m_email, false);
        if (emailError == AuthError::emailEmpty) {
            publishError(std::make_shared<HelpdeskEmptyEmailException>());
            return;
        }
        if (emailError != AuthError::none) {
            publishError(std::make_shared<HelpdeskInvalidEmailException>());
            return;
        }
    }
    // Whitespace counts as empty, so a message of only spaces and newlines is rejected.
    if (m_message.trimmed().isEmpty()) {
        publishError(std::make_shared<HelpdeskEmptyMessageException>());
        return;
    }
    setSending(true);
    run([this]() -> QCoro::Task<void> { co_await send(); });
}

QCoro::Task<void> HelpdeskViewModel::send()
{
    SendFeedbackInput input;
    input.message = m_message;
    // The typed e-mail is sent normalized even when the account's own e-mail skipped the check.
    input.email = FormValidator::normalizedEmail(m_email);
    // Without a prepared picture the input's image stays unset.
    if (!m_imageBytes.isEmpty())
        input.image = m_imageBytes;
    const Result<void> result = co_await m_services.sendFeedback->execute(std::move(input));
    // Cleared before the result is checked, so the button frees on failure too; after disposal
    // setSending changes nothing.
    setSending(false);
    if (!result.isSuccess()) {
        helper::Logger::error(LogType::flow, QStringLiteral("Unable to send feedback: ") + result.exceptionText());
        publishError(result.exception());
        co_return;
    }
    // feedbackSent fires only while the screen is still live.
    if (!isDisposed())
        Q_EMIT feedbackSent();
}

void HelpdeskViewModel::setSending(bool sending)
{
    // No signal for an unchanged value or after disposal.
    if (m_sending == sending || isDisposed())
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}
