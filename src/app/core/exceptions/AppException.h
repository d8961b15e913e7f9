#pragma once

#include <QString>

#include <exception>
#include <memory>

class AppException;
using ExceptionPtr = std::shared_ptr<const AppException>;

// Root of every exception the application raises and stores in a Result. A plain AppException is
// what a programming error becomes once executeSafeAsync has caught it. Subclasses carry no user
// text of their own: errorMessage() picks the text by class.
class AppException : public std::exception {
public:
    explicit AppException(QString text = {}) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    ~AppException() override = default;

    // The text for logs: the class name, then the detail when there is one.
    virtual QString text() const { return m_text; }
    virtual const char* className() const { return "AppException"; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Copies keep the dynamic type so a stored failure can be rethrown as what it was.
    virtual ExceptionPtr clone() const { return std::make_shared<AppException>(*this); }
    [[noreturn]] virtual void raise() const { throw *this; }

protected:
    QString detail() const { return m_text; }

private:
    QString m_text;
    QByteArray m_what;
};

// Gives a subclass its clone(), raise() and class name in one line.
template <typename Derived, typename Base>
class AppExceptionOf : public Base {
public:
    using Base::Base;
    ExceptionPtr clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
    [[noreturn]] void raise() const override { throw static_cast<const Derived&>(*this); }
};

#define WIMSY_EXCEPTION(Name, Base)                                                                \
    class Name : public AppExceptionOf<Name, Base> {                                               \
    public:                                                                                        \
        using AppExceptionOf<Name, Base>::AppExceptionOf;                                          \
        const char* className() const override { return #Name; }                                   \
        QString text() const override                                                              \
        {                                                                                          \
            const QString d = detail();                                                            \
            return d.isEmpty() ? QStringLiteral(#Name) : QStringLiteral(#Name ": ") + d;           \
        }                                                                                          \
    }
