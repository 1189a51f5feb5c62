#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

// Starts a task that nobody awaits. An exception that escapes it is logged with `what`, never dropped
// silently.
void startDetached(QCoro::Task<void> task, QString what);

// How many tasks started by startDetached have not ended yet (main thread only).
int runningDetachedTasks();

// Runs the main event loop until every detached task has ended, or until `limit` has passed; answers whether
// they all ended. For shutting down: a task still suspended when the process ends never releases its frame.
bool drainDetachedTasks(std::chrono::milliseconds limit);
