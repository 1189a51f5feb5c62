#include "Intelligence/CLIChatClient.h"

#include "Foundation/FileError.h"
#include "Foundation/UuidText.h"
#include "Platform/PrivateTempFolder.h"
#include "Process/ExecutableLookup.h"
#include "Process/Subprocess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// The model goes inside a double-quoted string of codex's configuration syntax (TOML). Escaped, a model name
// stays one string value and cannot close the quotes to set other options.
QString quotedConfigString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    return quoted + QLatin1Char('"');
}

// A fresh folder of one run, private to the user (0700), removed with everything in it when the run ends in
// any way. It lives in our private temporary folder, never in the shared one.
class ScratchFolder {
public:
    ScratchFolder()
        : m_path(PrivateTempFolder::path() + QStringLiteral("/lumo-cli-") +
                 UuidText::write(QUuid::createUuid()))
    {
        if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0) {
            throw FileError(FileError::Operation::create, m_path,
                            QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~ScratchFolder() { QDir(m_path).removeRecursively(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

QCoro::Task<QString> run(QString executable, CLIChatClient::Invocation plan, CancellationToken token)
{
    std::optional<ScratchFolder> scratch;
    std::optional<QString> workingFolder;
    if (plan.usesTemporaryFolder) {
        scratch.emplace();
        workingFolder = scratch->path();
    }
    QCoro::Task<RunResult> running =
        runSubprocess(std::move(executable), std::move(plan.arguments), {}, std::move(workingFolder),
                      std::move(plan.standardInput), std::move(token));
    const RunResult result = co_await std::move(running);
    if (result.exitCode != 0) {
        throw ChatClientError::httpError(result.exitCode, result.stderr);
    }
    const QString reply = result.stdout.trimmed();
    if (reply.isEmpty()) {
        throw ChatClientError::emptyCompletion();
    }
    co_return reply;
}

QCoro::Task<QString> missingTool()
{
    throw ChatClientError::invalidResponse();
    co_return {};
}
} // namespace

CLIChatClient::CLIChatClient(LumoCLITool tool, QString model)
    : m_id(QStringLiteral("cli.") + tool.binaryName())
    , m_tool(tool)
    , m_model(model.isEmpty() ? tool.defaultModel() : std::move(model))
    , m_executablePath(resolveExecutable(tool.binaryName()))
{
}

QCoro::Task<QString> CLIChatClient::complete(QString system, QString user, CancellationToken token) const
{
    if (!m_executablePath) {
        return missingTool();
    }
    const QString prompt = system + QStringLiteral("\n\n") + user;
    return run(*m_executablePath, invocation(m_tool, m_model, prompt), std::move(token));
}

CLIChatClient::Invocation CLIChatClient::invocation(LumoCLITool tool, const QString& model,
                                                    const QString& prompt)
{
    switch (tool.value()) {
    case LumoCLITool::claude:
        return {{QStringLiteral("-p"), QStringLiteral("--model"), model}, false, prompt};
    case LumoCLITool::codex:
        return {{QStringLiteral("exec"), QStringLiteral("--skip-git-repo-check"), QStringLiteral("-c"),
                 QStringLiteral("model_reasoning_effort=\"low\""), QStringLiteral("-c"),
                 QStringLiteral("model=") + quotedConfigString(model), QStringLiteral("-")},
                true,
                prompt};
    case LumoCLITool::gemini:
        return {{QStringLiteral("-m"), model}, false, prompt};
    }
    Q_UNREACHABLE();
    return {};
}

QList<LumoCLITool> CLIChatClient::detectInstalledTools()
{
    QList<LumoCLITool> installed;
    for (const LumoCLITool tool : LumoCLITool::allCases()) {
        if (resolveExecutable(tool.binaryName())) {
            installed.append(tool);
        }
    }
    return installed;
}
