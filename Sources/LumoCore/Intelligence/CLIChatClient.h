#pragma once

#include "Intelligence/ChatClient.h"
#include "Intelligence/LumoCLITool.h"

#include <QList>
#include <QStringList>

#include <optional>

// Uses a coding assistant installed as a command-line tool instead of an API key: each completion runs the
// tool once (never through a shell), hands it the whole prompt on its standard input, and takes its standard
// output as the reply. The prompt holds what the user dictated: on the command line any local user could read
// it in /proc while the tool runs. Each tool reads its prompt from standard input when none is given as an
// argument ("claude -p", "codex exec -", "gemini" without -p). No time-out of its own: cancelling the call
// ends the tool.
class CLIChatClient : public ChatClient {
public:
    // The plan of one run: the tool's arguments, whether it runs in a scratch folder of its own, and what it
    // reads on its standard input (the prompt).
    struct Invocation {
        QStringList arguments;
        bool usesTemporaryFolder = false;
        QString standardInput;

        friend bool operator==(const Invocation&, const Invocation&) = default;
    };

    // An empty model means the tool's default model (a blank one is kept). The executable is looked up once,
    // now: a tool installed later is found only by a new client.
    CLIChatClient(LumoCLITool tool, QString model);

    QString id() const override { return m_id; }
    LumoCLITool tool() const { return m_tool; }
    const QString& model() const { return m_model; }
    const std::optional<QString>& executablePath() const { return m_executablePath; }

    // ChatClientError::invalidResponse when the tool was not found, httpError with the exit status and the
    // standard error for a non-zero exit, emptyCompletion for blank output. A scratch folder that cannot be
    // created fails the call with FileError; launch failures and cancellation come from the runner unchanged.
    [[nodiscard]] QCoro::Task<QString> complete(QString system, QString user,
                                                CancellationToken token = {}) const override;

    static Invocation invocation(LumoCLITool tool, const QString& model, const QString& prompt);
    // The tools whose executable is found now, in the order of LumoCLITool::allCases().
    static QList<LumoCLITool> detectInstalledTools();

private:
    QString m_id;
    LumoCLITool m_tool;
    QString m_model;
    std::optional<QString> m_executablePath;
};
