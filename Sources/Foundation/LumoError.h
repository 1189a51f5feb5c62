#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error this system throws. description() is the text shown to the user or written to the
// diagnostics log; what() is the same text in UTF-8 for code that only knows std::exception.
class LumoError : public std::exception {
public:
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The text of any caught exception: description() for our errors, what() for the rest.
QString describeError(const std::exception& error);
QString describeError(const std::exception_ptr& error);
