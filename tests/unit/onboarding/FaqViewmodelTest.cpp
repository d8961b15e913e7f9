/*
 * Checks FaqViewmodel and the free functions faqItems, faqQuestionKey and faqAnswerKey against a
 * fixed table of seventeen entries, along with the English catalogue text behind each key. A
 * data-driven test walks each position and compares the enum value, both keys and the map the view
 * model gives the dialog. Another test feeds sequences of taps to changeExpansion, then compares
 * the resulting open list and the number of expandedItemsChanged emissions. The service registry
 * is reset around every test function, so no registered service leaks between them.
 */
#include "features/onboarding/FaqViewmodel.h"
#include "core/ServiceRegistry.h"
#include "l10n/LocalizationScope.h"

#include <QSignalSpy>
#include <QtTest>

class FaqViewmodelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    // The seventeen questions in the order the dialog lists them, each with its keys and the
    // English question those keys show.
    void questionsInOrder_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("questionKey");
        QTest::addColumn<QString>("answerKey");
        QTest::addColumn<QString>("english");
        // Question 5 has no row, because the numbers run 1 to 4 and then 6 to 18; from the fifth
        // row on, position and question number differ, so position 4 holds question 6.
        const struct {
            FaqItem item;
            const char* questionKey;
            const char* answerKey;
            const char* english;
        } rows[] = {
            { FaqItem::question1, "faq_question_1_wimsy", "faq_answer_1_wimsy",
                "What is the Wimsy Baby Monitor and why is it better than a regular baby monitor?" },
            { FaqItem::question2, "faq_question_2_wimsy", "faq_answer_2_wimsy",
                "Can I use several types of device, for example an iPhone as a child unit and an Android phone as a "
                "parent unit?" },
            { FaqItem::question3, "faq_question_3_wimsy", "faq_answer_3_wimsy", "How can I pair 2 devices?" },
            { FaqItem::question4, "faq_question_4_wimsy", "faq_answer_4_wimsy", "How to add 2nd device?" },
            { FaqItem::question6, "faq_question_6_wimsy", "faq_answer_6_wimsy",
                "Is it possible to connect more devices at the same time?" },
            { FaqItem::question7, "faq_question_7_wimsy", "faq_answer_7_wimsy", "How can I pair my watch?" },
            { FaqItem::question8, "faq_question_8_wimsy", "faq_answer_8_wimsy",
                "Can I use IP camera, ONVIF or HomeKit camera?" },
            { FaqItem::question9, "faq_question_9_wimsy", "faq_answer_9_wimsy", "How do I add ONVIF IP camera?" },
            { FaqItem::question10, "faq_question_10_wimsy", "faq_answer_10_wimsy",
                "How far should the device be located from my baby?" },
            { FaqItem::question11, "faq_question_11_wimsy", "faq_answer_11_wimsy",
                "How am I alerted that my baby is awake?" },
            { FaqItem::question12, "faq_question_12_wimsy", "faq_answer_12_wimsy",
                "What to do if I have connection issues?" },
            { FaqItem::question13, "faq_question_13_wimsy", "faq_answer_13_wimsy",
                "What to do if I still cannot see my baby unit online?" },
            { FaqItem::question14, "faq_question_14_wimsy", "faq_answer_14_wimsy",
                "What devices and operating systems are supported?" },
            { FaqItem::question15, "faq_question_15_wimsy", "faq_answer_15_wimsy",
                "How does Wimsy Baby Monitor impact the battery usage of my phone?" },
            { FaqItem::question16, "faq_question_16_wimsy", "faq_answer_16_wimsy",
                "Does the Wimsy Baby Monitor work abroad?" },
            { FaqItem::question17, "faq_question_17_wimsy", "faq_answer_17_wimsy",
                "What to do if password reset does not work?" },
            { FaqItem::question18, "faq_question_18_wimsy", "faq_answer_18_wimsy", "How can I delete my account?" },
        };
        int position = 0;
        for (const auto& row : rows) {
            // Each row is named by its question key, so a failure report names the question;
            // position counts up from 0 in table order.
            QTest::newRow(row.questionKey)
                << position++ << static_cast<int>(row.item) << QString::fromLatin1(row.questionKey)
                << QString::fromLatin1(row.answerKey) << QString::fromUtf8(row.english);
        }
    }
    void questionsInOrder()
    {
        QFETCH(int, position);
        QFETCH(int, number);
        QFETCH(QString, questionKey);
        QFETCH(QString, answerKey);
        QFETCH(QString, english);
        // The full length is checked on every row, so a list with an extra or missing item fails
        // even when the compared position matches.
        QCOMPARE(faqItems().size(), 17);
        const FaqItem item = faqItems().at(position);
        QCOMPARE(static_cast<int>(item), number);
        QCOMPARE(faqQuestionKey(item), questionKey);
        QCOMPARE(faqAnswerKey(item), answerKey);

        // What the dialog is given for the card at that place.
        FaqViewmodel viewModel;
        // Each entry of items() is a map holding the same number and keys the free functions give,
        // under the names item, questionKey and answerKey.
        const QVariantMap entry = viewModel.items().at(position).toMap();
        QCOMPARE(entry.value(QStringLiteral("item")).toInt(), number);
        QCOMPARE(entry.value(QStringLiteral("questionKey")).toString(), questionKey);
        QCOMPARE(entry.value(QStringLiteral("answerKey")).toString(), answerKey);

        // The question text must match the table exactly, while the answer only has to be
        // non-empty, so answer wording can change without failing this test.
        const LocalizationScope catalogue(QStringList { QStringLiteral("en") });
        QCOMPARE(catalogue.text(questionKey), english);
        QVERIFY(!catalogue.text(answerKey).isEmpty());
    }

    // The fourth answer keeps its two paragraphs.
    void fourthAnswerHasTwoParagraphs()
    {
        const LocalizationScope english(QStringList { QStringLiteral("en") });
        // The answer is split on newline, so exactly one line break must separate the two numbered
        // parts.
        const QStringList paragraphs = english.text(faqAnswerKey(FaqItem::question4)).split(QLatin1Char('\n'));
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY(paragraphs.at(0).startsWith(QStringLiteral("1/ using PAIRING.")));
        QVERIFY(paragraphs.at(1).startsWith(QStringLiteral("2/ using LOGIN.")));
    }

    // Taps on cards (by question number) and the questions open afterwards, in opening order.
    void expansions_data()
    {
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QVariantList>("open");
        QTest::newRow("nothing open at first") << QList<int> {} << QVariantList {};
        QTest::newRow("one opens") << QList<int> { 6 } << QVariantList { 6 };
        QTest::newRow("two open stay open") << QList<int> { 1, 18 } << QVariantList { 1, 18 };
        // Opening order is kept: with 1 and 18 open, tapping 1 again removes only 1 and leaves 18.
        QTest::newRow("an open one tapped closes alone") << QList<int> { 1, 18, 1 } << QVariantList { 18 };
        QTest::newRow("closed and opened again") << QList<int> { 4, 4, 4 } << QVariantList { 4 };
        QTest::newRow("three open, the middle one closes") << QList<int> { 2, 9, 17, 9 } << QVariantList { 2, 17 };
        // 5 is a number with no question, so the tap is ignored rather than added to the open
        // list.
        QTest::newRow("there is no question 5") << QList<int> { 5 } << QVariantList {};
    }
    void expansions()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QVariantList, open);
        FaqViewmodel viewModel;
        QSignalSpy changed(&viewModel, &FaqViewmodel::expandedItemsChanged);

        for (const int tap : taps)
            viewModel.changeExpansion(tap);

        // For the taps 2, 9, 17, 9, question 9 drops out of the middle, and 2 and 17 stay in the
        // order they were opened.
        QCOMPARE(viewModel.expandedItems(), open);
        // expanded() is checked only for its size, which must agree with expandedItems().
        QCOMPARE(viewModel.expanded().size(), open.size());
        // Every tap on a question publishes a new list; a number that is no question publishes nothing.
        QCOMPARE(changed.count(), int(std::count_if(taps.begin(), taps.end(), [](int tap) { return tap != 5; })));
    }
};

QTEST_MAIN(FaqViewmodelTest)
#include "FaqViewmodelTest.moc"
