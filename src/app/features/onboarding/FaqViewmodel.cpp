/*
 * Serves the FAQ list from faqItems() and keeps the open questions in m_expanded. Both
 * changeExpansion overloads toggle that list, and expandedItems() reports it as numbers.
 */
#include "features/onboarding/FaqViewmodel.h"

#include "core/ListHelpers.h"

#include <QVariantMap>

FaqViewmodel::FaqViewmodel(QObject* parent)
    : BaseViewModel(parent)
{ }

QVariantList FaqViewmodel::items() const
{
    QVariantList list;
    for (const FaqItem item : faqItems()) {
        // The list is rebuilt on each read; the CONSTANT property holds because faqItems() is
        // built once.
        list.append(QVariantMap { { QStringLiteral("item"), static_cast<int>(item) },
            { QStringLiteral("questionKey"), faqQuestionKey(item) },
            { QStringLiteral("answerKey"), faqAnswerKey(item) } });
    }
    return list;
}

QVariantList FaqViewmodel::expandedItems() const
{
    QVariantList list;
    for (const FaqItem item : m_expanded)
        list.append(static_cast<int>(item));
    return list;
}

void FaqViewmodel::changeExpansion(FaqItem item)
{
    // Each call either adds or removes the item, so the signal fires every time.
    m_expanded = m_expanded.contains(item) ? removeItem(m_expanded, item) : addItem(m_expanded, item);
    Q_EMIT expandedItemsChanged();
}

void FaqViewmodel::changeExpansion(int item)
{
    // Looks the number up among the known questions, so 5, 0 or 19 leaves both the list and the
    // signal untouched.
    for (const FaqItem known : faqItems()) {
        if (static_cast<int>(known) == item) {
            changeExpansion(known);
            return;
        }
    }
}
