#pragma once

#include "Foundation/CancellationToken.h"
#include "Process/RunResult.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

#include <optional>

// Runs `executable` with `arguments` (no shell) to its end and collects both output streams, decoded as
// UTF-8 (a stream that is not valid UTF-8 gives the empty text). The child sees this process's environment
// with `environment` laid over it, starts in `workingFolder` when one is given, and reads `standardInput`
// followed by end of file, or the null device when no input is given.
//
// The child leads a process group of its own. Cancelling sends SIGTERM to the group and SIGKILL after a short
// grace, so neither a child that ignores SIGTERM nor anything it started outlives the call; the call then
// fails with CancellationError. Fails with ProcessLaunchError when the child cannot start and with
// ProcessInputError when its input cannot be written (the group is killed). Either output stream is read as
// it comes: one that grows past AnswerLimits::answerBytes gets the group killed and the call fails with
// AnswerTooLargeError. Runs on the main thread.
[[nodiscard]] QCoro::Task<RunResult> runSubprocess(QString executable, QStringList arguments,
                                                   QMap<QString, QString> environment = {},
                                                   std::optional<QString> workingFolder = {},
                                                   std::optional<QString> standardInput = {},
                                                   CancellationToken token = {});
