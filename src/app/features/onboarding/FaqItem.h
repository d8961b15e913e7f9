#pragma once

#include <QList>
#include <QString>

// The questions of the FAQ. Each value is the number its catalogue keys carry; there is no
// question 5.
enum class FaqItem {
    question1 = 1,
    question2 = 2,
    question3 = 3,
    question4 = 4,
    question6 = 6,
    question7 = 7,
    question8 = 8,
    question9 = 9,
    question10 = 10,
    question11 = 11,
    question12 = 12,
    question13 = 13,
    question14 = 14,
    question15 = 15,
    question16 = 16,
    question17 = 17,
    question18 = 18,
};

// Every question, in the order the FAQ lists them.
const QList<FaqItem>& faqItems();
// The catalogue keys of a question ("faq_question_6_wimsy") and of its answer ("faq_answer_6_wimsy").
QString faqQuestionKey(FaqItem item);
QString faqAnswerKey(FaqItem item);
