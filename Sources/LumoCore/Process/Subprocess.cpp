#include "Process/Subprocess.h"

#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "Foundation/Completion.h"
#include "Process/ProcessInputError.h"
#include "Process/ProcessLaunchError.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// How long a cancelled child and its descendants have to exit after SIGTERM before the group is killed.
constexpr auto terminationGrace = 2s;

QString decodeUtf8OrEmpty(const QByteArray& bytes)
{
    // Stateless, so a sequence cut off at the end counts as invalid instead of waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// The process group that the child leads. Both sides set the group: the child before exec, and the parent
// right after the fork, so a signal sent at any moment after start() reaches the group rather than missing
// it.
class ChildGroup {
public:
    void adopt(qint64 pid)
    {
        m_id = static_cast<pid_t>(pid);
        if (m_id > 0) {
            ::setpgid(m_id, m_id);
        }
    }

    void signal(int number) const
    {
        if (m_id > 0) {
            ::kill(-m_id, number);
        }
    }

private:
    pid_t m_id = 0;
};

void prepare(QProcess& process, const QString& executable, const QStringList& arguments,
             const QMap<QString, QString>& environment, const std::optional<QString>& workingFolder,
             bool hasInput)
{
    process.setProgram(executable);
    process.setArguments(arguments);
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        childEnvironment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(childEnvironment);
    if (workingFolder) {
        process.setWorkingDirectory(*workingFolder);
    }
    // Never the application's own input: a child waiting on it would hang until cancelled.
    if (!hasInput) {
        process.setStandardInputFile(QProcess::nullDevice());
    }
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}
} // namespace

QCoro::Task<RunResult> runSubprocess(QString executable, QStringList arguments,
                                     QMap<QString, QString> environment, std::optional<QString> workingFolder,
                                     std::optional<QString> standardInput, CancellationToken token)
{
    token.throwIfCancelled();

    // Declared before the process so that they outlive it and every handler connected to it.
    ChildGroup group;
    bool terminating = false;
    std::optional<QString> inputFailure;
    // Both streams are taken as they arrive and counted: a child that writes without end is killed once
    // either stream passes the limit, instead of growing memory for ever.
    QByteArray output;
    QByteArray errors;
    bool overflowed = false;
    const auto collect = [&group, &overflowed](QByteArray& into, const QByteArray& arrived) {
        if (overflowed) {
            return;
        }
        into.append(arrived);
        if (into.size() > AnswerLimits::answerBytes) {
            overflowed = true;
            group.signal(SIGKILL);
        }
    };
    const Completion<bool> ended;
    QTimer grace;
    grace.setTimerType(Qt::PreciseTimer);
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, [&group] { group.signal(SIGKILL); });

    QProcess process;
    prepare(process, executable, arguments, environment, workingFolder, standardInput.has_value());
    QObject::connect(&process, &QProcess::finished, [ended] { ended.resolve(true); });
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [&] { collect(output, process.readAllStandardOutput()); });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [&] { collect(errors, process.readAllStandardError()); });
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            ended.reject(std::make_exception_ptr(ProcessLaunchError(executable, process.errorString())));
        } else if (error == QProcess::WriteError && !inputFailure) {
            inputFailure = process.errorString();
            group.signal(SIGKILL);
        }
    });
    // Subscribed before the launch, and delivered on this thread only after start() has returned, so a
    // cancellation that comes while the child is being launched still finds it.
    const auto subscription = token.onCancel(&process, [&] {
        if (process.state() != QProcess::NotRunning && !terminating) {
            terminating = true;
            group.signal(SIGTERM);
            grace.start(terminationGrace);
        }
    });

    process.start();
    group.adopt(process.processId());
    if (standardInput && process.state() != QProcess::NotRunning) {
        process.write(standardInput->toUtf8());
        process.closeWriteChannel();
    }

    // Deliberately without the token: a cancelled run still waits until the child has gone.
    co_await ended.wait();
    grace.stop();
    collect(output, process.readAllStandardOutput());
    collect(errors, process.readAllStandardError());
    if (terminating || inputFailure || overflowed) {
        // Whatever the child started and left behind goes with it.
        group.signal(SIGKILL);
    }
    if (inputFailure) {
        throw ProcessInputError(executable, *inputFailure);
    }
    token.throwIfCancelled();
    if (overflowed) {
        throw AnswerTooLargeError(AnswerTooLargeError::Kind::processOutput, AnswerLimits::answerBytes);
    }
    co_return RunResult{decodeUtf8OrEmpty(output), decodeUtf8OrEmpty(errors), process.exitCode()};
}
