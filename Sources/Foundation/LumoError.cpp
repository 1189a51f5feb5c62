#include "Foundation/LumoError.h"

const char* LumoError::what() const noexcept
{
    try {
        m_what = description().toUtf8();
    } catch (...) {
        return "error";
    }
    return m_what.constData();
}

QString describeError(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const LumoError*>(&error)) {
        return ours->description();
    }
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
