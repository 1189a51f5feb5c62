#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// Starts a task that nobody awaits. An exception that escapes it is logged with `what`, never dropped silently.
void startDetached(QCoro::Task<void> task, QString what);
