#pragma once

#include "core/BaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class UserRepository;

// Drives the introduction a first-time user sees: which of its three pages is shown (following the
// pager and its "Next" button), and finishing it, which remembers that it was seen and sends the
// user on to the sign-in choice.
class OnboardingViewmodel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool onLastPage READ onLastPage NOTIFY currentPageChanged)
public:
    static constexpr int pages = 3;

    // Takes the user repository from the service registry.
    explicit OnboardingViewmodel(QObject* parent = nullptr);
    explicit OnboardingViewmodel(std::shared_ptr<UserRepository> users, QObject* parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return pages; }
    bool onLastPage() const { return m_currentPage == pages - 1; }

    // The page the pager shows; a page outside the three is ignored.
    void setCurrentPage(int page);
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void previousPage();
    // Remembers that the introduction was seen and goes to "/auth" at once; the flag is written
    // meanwhile. Only the first call counts.
    Q_INVOKABLE void finishTutorial();

Q_SIGNALS:
    void currentPageChanged();
    void navigateEvent(const QString& path);

private:
    std::shared_ptr<UserRepository> m_users;
    int m_currentPage = 0;
    bool m_finished = false;
};
