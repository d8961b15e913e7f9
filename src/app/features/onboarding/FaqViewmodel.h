#pragma once

#include "core/BaseViewModel.h"
#include "features/onboarding/FaqItem.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Drives the FAQ dialog: the questions in order and which of them are open. Any number may be open
// at once; the choice lives as long as the dialog.
class FaqViewmodel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // One entry per question, in order: {item (its number), questionKey, answerKey}.
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    // The numbers of the open questions, in the order they were opened.
    Q_PROPERTY(QVariantList expandedItems READ expandedItems NOTIFY expandedItemsChanged)
public:
    explicit FaqViewmodel(QObject* parent = nullptr);

    QVariantList items() const;
    QVariantList expandedItems() const;
    const QList<FaqItem>& expanded() const { return m_expanded; }

    // Opens a closed question and closes an open one.
    void changeExpansion(FaqItem item);
    // The same for the dialog, by the question's number; a number that is no question is ignored.
    Q_INVOKABLE void changeExpansion(int item);

Q_SIGNALS:
    void expandedItemsChanged();

private:
    QList<FaqItem> m_expanded;
};
