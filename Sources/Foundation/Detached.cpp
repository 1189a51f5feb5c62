#include "Foundation/Detached.h"

#include "Foundation/LumoError.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDetached, "dk.tesk.lumo.async")

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCWarning(lcDetached).noquote() << what << "failed:" << describeError(error);
    } catch (...) {
        qCWarning(lcDetached).noquote() << what << "failed";
    }
}
} // namespace

void startDetached(QCoro::Task<void> task, QString what)
{
    // Tasks start eagerly and their frames outlive a dropped handle, so the guard runs to its end on its own.
    guarded(std::move(task), std::move(what));
}
