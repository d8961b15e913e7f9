/*
 * Tests the helpdesk chat and feedback form of HelpdeskViewModel against fakes. The fakes are a
 * user repository that records calls in a CallLog, a log repository with a fixed head and one
 * record, and a feedback repository that keeps what was sent. initTestCase registers English
 * localization once. init gives each test run a fresh log, fakes and temporary directory, and
 * cleanup drops the view model before the directory. loaded builds the view model with a
 * SendFeedbackUseCase over the fakes, calls load, and waits until the user's address is known or
 * the lookup has failed. The tests drive the scripted conversation, its confirmations, row layout
 * by width, form validation and picture attachment.
 */
#include "FakeRepositories.h"

#include "backend/repository/AppLogRepository.h"
#include "backend/repository/FeedbackRepository.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/SendFeedbackUseCase.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "features/helpdesk/HelpdeskViewModel.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationScope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same parts serve both the whole text and the split form, so whatever log feedback attaches
// is known in advance.
class FixedAppLogRepository : public AppLogRepository {
public:
    QCoro::Task<Result<QString>> generateAppLogs() override { co_return Result<QString>::success(parts.text()); }
    QCoro::Task<Result<AppLogParts>> generateAppLogParts() override { co_return Result<AppLogParts>::success(parts); }

    AppLogParts parts { QStringLiteral("Build config\n------------\n\nDatabase log\n------------\n"),
        { QStringLiteral("I 01.01.26 10:00:00.000 FLOW: started\n") } };
};

// Every send completes at once with success, and each request is kept for inspection.
class RecordingFeedbackRepository : public FeedbackRepository {
public:
    QCoro::Task<Result<void>> sendFeedback(FeedbackRequest request) override
    {
        sent.append(request);
        co_return Result<void>::success();
    }

    QList<FeedbackRequest> sent;
};

QString text(const QString& key)
{
    // The text comes from the English scope registered in initTestCase, so expectations follow the
    // translations rather than copies of them.
    return AppLocalizations::of()->text(key);
}

// The row grouping as text: rows by "|", entries of one row by ",".
QString rowsText(const QList<QList<int>>& rows)
{
    // Example: rows {0}, {1}, {3, 4} give 0|1|3,4.
    QStringList parts;
    for (const QList<int>& row : rows) {
        QStringList indexes;
        for (int index : row)
            indexes.append(QString::number(index));
        parts.append(indexes.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

class HelpdeskViewModelTest : public QObject {
    Q_OBJECT
private:
    CallLog m_log;
    std::shared_ptr<FakeUserRepository> m_users;
    std::shared_ptr<RecordingFeedbackRepository> m_feedback;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HelpdeskViewModel> m_viewModel;

    // A loaded view model for a user with (or without) an address; unknown when the lookup fails.
    HelpdeskViewModel& loaded(std::optional<bool> hasEmail = true)
    {
        // std::nullopt makes the getUser call fail, so it stays unknown whether the user has an
        // address.
        if (!hasEmail)
            m_log.failing.append(QStringLiteral("getUser"));
        // Without an address the user gets an anonymous e-mail: an id plus the build variant's
        // anonymous suffix. The view model must recognise that as no real address.
        m_users->user.email = hasEmail == true ? QStringLiteral("parent@example.org")
                                               : QStringLiteral("u1") + BuildVariant::current().anonymousEmailSuffix;
        // The preferences live in this test's directory, so nothing carries over between tests.
        auto preferences = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("preferences.conf")),
            std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))));
        auto useCase
            = std::make_shared<SendFeedbackUseCase>(std::make_shared<FixedAppLogRepository>(), m_feedback, preferences);
        m_viewModel = std::make_unique<HelpdeskViewModel>(HelpdeskViewModel::Services { m_users, useCase });
        m_viewModel->load();
        // A successful load ends when hasEmail gets a value, and a failed one when an error is
        // recorded. Each case waits for its own signal, since the other never comes.
        const bool loaded = hasEmail ? QTest::qWaitFor([this] { return m_viewModel->hasEmail().has_value(); })
                                     : QTest::qWaitFor([this] { return m_viewModel->latestError() != nullptr; });
        // A timeout only logs a warning; the test's own checks then fail on the unloaded state.
        if (!loaded)
            qWarning("the helpdesk did not finish loading");
        return *m_viewModel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The registry, the development variant and English localization are set once for all
        // tests. The view model gets its repositories through Services, not from the registry.
        ServiceRegistry::instance().reset();
        initVariant(BuildVariant::development());
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<LocalizationScope>(QStringList { QStringLiteral("en") }));
    }
    void init()
    {
        // init runs before every test function and each of its data rows, so every run gets a
        // fresh log, fakes and directory.
        m_log = {};
        m_users = std::make_shared<FakeUserRepository>(m_log);
        m_feedback = std::make_shared<RecordingFeedbackRepository>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The view model goes first: it holds the preference store, whose files are in the
        // directory removed next.
        m_viewModel.reset();
        m_dir.reset();
    }

    void openingConversation_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<bool>("avatar");
        // The opening has six entries: three bot messages, only the first with the avatar, then
        // three options that each name their topic in issue.
        QTest::newRow("greeting") << 0 << "chatbot_intro_1"
                                  << "bot"
                                  << "" << true;
        QTest::newRow("name") << 1 << "chatbot_intro_2"
                              << "bot"
                              << "" << false;
        QTest::newRow("menu prompt, first time without avatar") << 2 << "chatbot_intro_3"
                                                                << "bot"
                                                                << "" << false;
        QTest::newRow("pairing") << 3 << "chatbot_question_2"
                                 << "option"
                                 << "pairing" << false;
        QTest::newRow("connection") << 4 << "chatbot_question_3"
                                    << "option"
                                    << "connection" << false;
        QTest::newRow("community") << 5 << "facebook_comunity"
                                   << "option"
                                   << "facebookCommunity" << false;
    }
    void openingConversation()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, type);
        QFETCH(QString, issue);
        QFETCH(bool, avatar);
        HelpdeskViewModel& viewModel = loaded();
        // Loading asks for the user once and makes no other call.
        QCOMPARE(m_log.steps, QStringList { QStringLiteral("getUser") });
        QVERIFY(!viewModel.needsLoading());
        QCOMPARE(viewModel.conversation().size(), 6);
        // messageList gives each entry as a map. Freshly loaded, no entry has a confirmation icon.
        const QVariantMap entry = viewModel.messageList().at(index).toMap();
        QCOMPARE(entry.value(QStringLiteral("message")).toString(), text(key));
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), type);
        QCOMPARE(entry.value(QStringLiteral("issue")).toString(), issue);
        QCOMPARE(entry.value(QStringLiteral("showWimsyIcon")).toBool(), avatar);
        QCOMPARE(entry.value(QStringLiteral("confirmationIcon")).toString(), QString());
    }

    void failedLookupLeavesConversationEmpty()
    {
        // When the user cannot be loaded the conversation is never built and the address stays
        // unknown. The e-mail becomes required, and the view model still reports that it needs
        // loading.
        HelpdeskViewModel& viewModel = loaded(std::nullopt);
        QVERIFY(viewModel.conversation().isEmpty());
        QVERIFY(!viewModel.hasEmail().has_value());
        QVERIFY(viewModel.emailRequired());
        QVERIFY(viewModel.needsLoading());
    }

    void topicAnswers_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("answerKeys");
        // Each option index maps to the keys of its answer parts, in order.
        QTest::newRow("pairing") << 3
                                 << QStringList { "chatbot_answer_2_part1", "chatbot_answer_2_part2",
                                        "chatbot_answer_2_part3", "chatbot_answer_2_part4", "chatbot_answer_2_part5" };
        QTest::newRow("connection") << 4
                                    << QStringList { "chatbot_answer_3_part1", "chatbot_answer_3_part2",
                                           "chatbot_answer_3_part3", "chatbot_answer_3_part4", "chatbot_answer_3_part5",
                                           "chatbot_answer_3_part6" };
        QTest::newRow("community") << 5 << QStringList { "facebook_comunity_answer_1", "facebook_comunity_answer_2" };
    }
    void topicAnswers()
    {
        QFETCH(int, option);
        QFETCH(QStringList, answerKeys);
        HelpdeskViewModel& viewModel = loaded();
        // chosen is a copy made before the click, because the click appends to the conversation it
        // came from.
        const ChatbotMessage chosen = viewModel.conversation().at(option);
        QSignalSpy changed(&viewModel, &HelpdeskViewModel::conversationChanged);
        viewModel.answerClicked(option);
        // One click emits exactly one change signal, however many entries it adds.
        QCOMPARE(changed.size(), 1);

        const QList<ChatbotMessage>& conversation = viewModel.conversation();
        // A click appends the chosen option as a selected option, one answer entry per part with
        // the avatar only on the first, and a confirmation question. For pairing that takes 6
        // entries to 6 + 1 + 5 + 1 = 13.
        QCOMPARE(conversation.size(), 6 + 1 + answerKeys.size() + 1);
        QCOMPARE(
            conversation.at(6), ChatbotMessage(chosen.message(), ChatbotMessageType::selectedOption, chosen.issue()));
        for (qsizetype part = 0; part < answerKeys.size(); ++part) {
            QCOMPARE(conversation.at(7 + part),
                ChatbotMessage(text(answerKeys.at(part)), ChatbotMessageType::answer, std::nullopt, part == 0));
        }
        QCOMPARE(conversation.last(),
            ChatbotMessage(text(QStringLiteral("chatbot_confirmation")), ChatbotMessageType::confirmation));

        // The options stay tappable: choosing again repeats the answer.
        viewModel.answerClicked(option);
        // A second click appends the same block again: for pairing, 13 + 7 = 20.
        QCOMPARE(viewModel.conversation().size(), 6 + 2 * (1 + answerKeys.size() + 1));
        QCOMPARE(viewModel.conversation().last().type(), ChatbotMessageType::confirmation);

        // Entries without a topic answer nothing.
        const qsizetype size = viewModel.conversation().size();
        // 0 is a bot message, 7 an answer part, and -1 and size are out of range. None of them
        // changes the conversation.
        viewModel.answerClicked(0);
        viewModel.answerClicked(7);
        viewModel.answerClicked(-1);
        viewModel.answerClicked(int(size));
        QCOMPARE(viewModel.conversation().size(), size);
    }

    void confirmation_data()
    {
        QTest::addColumn<bool>("helpful");
        QTest::addColumn<QString>("icon");
        QTest::newRow("yes") << true << "assets/images/ic_chatbot_yes.svg";
        QTest::newRow("no") << false << "assets/images/ic_chatbot_no.svg";
    }
    void confirmation()
    {
        QFETCH(bool, helpful);
        QFETCH(QString, icon);
        HelpdeskViewModel& viewModel = loaded();
        // 5 is the community option. Its two-part answer puts the confirmation at 6 + 1 + 2 = 9.
        viewModel.answerClicked(5);
        const qsizetype confirmation = viewModel.conversation().size() - 1;
        // Answering marks that confirmation with the yes or no icon, keeps its text, and appends
        // the menu again.
        viewModel.confirmationClicked(helpful);

        const QList<ChatbotMessage>& conversation = viewModel.conversation();
        QCOMPARE(conversation.at(confirmation).confirmationIcon(), std::optional<QString>(icon));
        QCOMPARE(conversation.at(confirmation).message(), text(QStringLiteral("chatbot_confirmation")));
        // The menu again, its prompt now with the avatar.
        QCOMPARE(conversation.size(), confirmation + 1 + 4);
        QCOMPARE(conversation.at(confirmation + 1),
            ChatbotMessage(text(QStringLiteral("chatbot_intro_3")), ChatbotMessageType::bot, std::nullopt, true));
        // The repeated options are equal to the original three at 3 to 5, issue included.
        for (int option = 0; option < 3; ++option)
            QCOMPARE(conversation.at(confirmation + 2 + option), conversation.at(3 + option));
    }

    void olderConfirmations_data()
    {
        QTest::addColumn<QList<int>>("topics");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QList<int>>("markedYes");
        QTest::addColumn<QList<int>>("markedNo");
        QTest::addColumn<int>("size");
        // Pairing adds entries 6 to 12 (confirmation 12), connection then 13 to 20 (confirmation 20).
        QTest::newRow("Yes on the older of two unanswered marks the newest")
            << QList<int> { 3, 4 } << QList<bool> { true } << QList<int> { 20 } << QList<int> {} << 25;
        // The first Yes marks the newest confirmation, 20, and adds a four-entry menu, 21 to 24.
        // The later No goes to the remaining unanswered confirmation, 12, not to an option, and
        // adds another menu: 29 entries.
        QTest::newRow("an old No after a new menu marks the older confirmation, not an option")
            << QList<int> { 3, 4 } << QList<bool> { true, false } << QList<int> { 20 } << QList<int> { 12 } << 29;
        // Community fills entries 6 to 9. Yes marks 9 and adds a menu, reaching 14. The second Yes
        // finds no unanswered confirmation and changes nothing.
        QTest::newRow("none unanswered: nothing happens")
            << QList<int> { 5 } << QList<bool> { true, true } << QList<int> { 9 } << QList<int> {} << 14;
        // A confirmation click before any topic leaves the six opening entries as they are.
        QTest::newRow("before any topic: nothing happens")
            << QList<int> {} << QList<bool> { false } << QList<int> {} << QList<int> {} << 6;
    }
    void olderConfirmations()
    {
        QFETCH(QList<int>, topics);
        QFETCH(QList<bool>, answers);
        QFETCH(QList<int>, markedYes);
        QFETCH(QList<int>, markedNo);
        QFETCH(int, size);
        HelpdeskViewModel& viewModel = loaded();
        for (int topic : topics)
            viewModel.answerClicked(topic);
        for (bool helpful : answers)
            viewModel.confirmationClicked(helpful);

        const QList<ChatbotMessage>& conversation = viewModel.conversation();
        QCOMPARE(conversation.size(), size);
        // Every entry is checked, so an icon on any unexpected entry fails too, and only
        // confirmations may carry an icon.
        for (int index = 0; index < conversation.size(); ++index) {
            const ChatbotMessage& entry = conversation.at(index);
            std::optional<QString> icon;
            if (markedYes.contains(index))
                icon = ChatbotMessage::yesIcon;
            if (markedNo.contains(index))
                icon = ChatbotMessage::noIcon;
            QCOMPARE(entry.confirmationIcon(), icon);
            if (icon)
                QCOMPARE(entry.type(), ChatbotMessageType::confirmation);
        }
    }

    void rowGrouping_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("rows");
        // At widths up to 400 every entry has its own row. From 401 the first two options share a
        // row while the third stays alone. After an answered topic the new menu's first two
        // options, 11 and 12, pair up in the same way.
        QTest::newRow("400: one entry per row") << qreal(400) << false << "0|1|2|3|4|5";
        QTest::newRow("401: topics two by two") << qreal(401) << false << "0|1|2|3,4|5";
        QTest::newRow("400 after an answer") << qreal(400) << true << "0|1|2|3|4|5|6|7|8|9|10|11|12|13";
        QTest::newRow("401 after an answer: the new menu paired too")
            << qreal(401) << true << "0|1|2|3,4|5|6|7|8|9|10|11,12|13";
    }
    void rowGrouping()
    {
        QFETCH(qreal, width);
        QFETCH(bool, answered);
        QFETCH(QString, rows);
        HelpdeskViewModel& viewModel = loaded();
        if (answered) {
            viewModel.answerClicked(5);
            viewModel.confirmationClicked(true);
        }
        // groupRows is checked directly for the width. rowList is the view model's own grouping
        // after setDialogWidth, compared only by its row count.
        QCOMPARE(rowsText(HelpdeskViewModel::groupRows(viewModel.conversation(), width)), rows);
        viewModel.setDialogWidth(width);
        QCOMPARE(viewModel.rowList().size(), rows.count(QLatin1Char('|')) + 1);
    }

    void validation_data()
    {
        QTest::addColumn<int>("hasEmail"); // -1 unknown (lookup failed), 0 no address, 1 with address
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("failure"); // the exception's class, empty when sent
        QTest::addColumn<QString>("sentEmail");
        // Without a known address the e-mail is required and is checked before the message, so an
        // empty e-mail wins even when the message is empty too. A valid e-mail is sent trimmed.
        QTest::newRow("no address, empty e-mail") << 0 << ""
                                                  << "Hello"
                                                  << "HelpdeskEmptyEmailException"
                                                  << "";
        QTest::newRow("no address, empty e-mail and message") << 0 << ""
                                                              << ""
                                                              << "HelpdeskEmptyEmailException"
                                                              << "";
        QTest::newRow("no address, invalid e-mail") << 0 << "parent@"
                                                    << "Hello"
                                                    << "HelpdeskInvalidEmailException"
                                                    << "";
        QTest::newRow("no address, valid e-mail") << 0 << " parent@example.org "
                                                  << "Hello"
                                                  << ""
                                                  << "parent@example.org";
        // A message of only whitespace counts as empty.
        QTest::newRow("no address, blank message") << 0 << "parent@example.org"
                                                   << " \n\t "
                                                   << "HelpdeskEmptyMessageException"
                                                   << "";
        // With an address there is no e-mail field to fill, and the request carries an empty
        // e-mail rather than none. The message is still checked.
        QTest::newRow("with address: no field, empty e-mail sent") << 1 << ""
                                                                   << "Hello"
                                                                   << ""
                                                                   << "";
        QTest::newRow("with address, blank message") << 1 << ""
                                                     << "   "
                                                     << "HelpdeskEmptyMessageException"
                                                     << "";
        // A failed lookup is treated like no address: the e-mail is asked for.
        QTest::newRow("unknown: the e-mail is asked for") << -1 << ""
                                                          << "Hello"
                                                          << "HelpdeskEmptyEmailException"
                                                          << "";
        QTest::newRow("unknown, valid e-mail") << -1 << "parent@example.org"
                                               << "Hello"
                                               << ""
                                               << "parent@example.org";
    }
    void validation()
    {
        QFETCH(int, hasEmail);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, failure);
        QFETCH(QString, sentEmail);
        // The column maps to loaded's argument: -1 to std::nullopt, 0 to false, 1 to true.
        HelpdeskViewModel& viewModel = loaded(hasEmail < 0 ? std::nullopt : std::optional<bool>(hasEmail == 1));
        // Only a known address makes the e-mail optional.
        QCOMPARE(viewModel.emailRequired(), hasEmail != 1);
        QSignalSpy errors(&viewModel, &HelpdeskViewModel::error);
        QSignalSpy sent(&viewModel, &HelpdeskViewModel::feedbackSent);
        viewModel.emailChanged(email);
        viewModel.messageChanged(message);
        viewModel.sendFeedback();

        if (!failure.isEmpty()) {
            // A failed check reports exactly one error right away, with no event processing. It
            // names the exception's class, sends nothing and leaves both fields as typed.
            QCOMPARE(errors.size(), 1);
            QCOMPARE(QLatin1String(viewModel.latestError()->className()), failure);
            QVERIFY(m_feedback->sent.isEmpty());
            QCOMPARE(viewModel.message(), message);
            QCOMPARE(viewModel.email(), email);
            return;
        }
        // Sending is asynchronous, so the test waits for feedbackSent. The request then holds the
        // message, the feedback category, the e-mail and the log, but no picture.
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(errors.size(), 0);
        QCOMPARE(m_feedback->sent.size(), 1);
        const FeedbackRequest& request = m_feedback->sent.first();
        QCOMPARE(request.message, message);
        QCOMPARE(request.category, QStringLiteral("feedback"));
        QCOMPARE(request.email, std::optional<QString>(sentEmail));
        QVERIFY(!request.image.has_value());
        QVERIFY(request.log.has_value());
    }

    void unreadablePictureAttachesNothing()
    {
        HelpdeskViewModel& viewModel = loaded();
        const QString path = m_dir->filePath(QStringLiteral("notes.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
        file.close();
        QSignalSpy errors(&viewModel, &HelpdeskViewModel::error);
        // The picture is prepared in the background. A file that is no picture ends in one error
        // and leaves both the path and the bytes empty.
        viewModel.pickImage(path);
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(viewModel.imagePath().isEmpty());
        QVERIFY(viewModel.imageBytes().isEmpty());
    }
};

QTEST_MAIN(HelpdeskViewModelTest)
#include "HelpdeskViewModelTest.moc"
