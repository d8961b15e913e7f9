/*
 * Lists the FAQ's questions and builds their catalogue keys from each question's enum value.
 */
#include "features/onboarding/FaqItem.h"

const QList<FaqItem>& faqItems()
{
    // Built once, on the first call; like the enum, the list has no question 5.
    static const QList<FaqItem> items { FaqItem::question1, FaqItem::question2, FaqItem::question3, FaqItem::question4,
        FaqItem::question6, FaqItem::question7, FaqItem::question8, FaqItem::question9, FaqItem::question10,
        FaqItem::question11, FaqItem::question12, FaqItem::question13, FaqItem::question14, FaqItem::question15,
        FaqItem::question16, FaqItem::question17, FaqItem::question18 };
    return items;
}

QString faqQuestionKey(FaqItem item)
{
    // The number is the enum value, not the position in faqItems(): question6 is fifth in the list
    // but gives 6.
    return QStringLiteral("faq_question_%1_wimsy").arg(static_cast<int>(item));
}

QString faqAnswerKey(FaqItem item)
{
    return QStringLiteral("faq_answer_%1_wimsy").arg(static_cast<int>(item));
}
