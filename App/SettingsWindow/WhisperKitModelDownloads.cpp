#include "SettingsWindow/WhisperKitModelDownloads.h"

#include "SettingsWindow/LumoSettingsDraftHolder.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/Detached.h"
#include "Foundation/LumoError.h"

#include <algorithm>

WhisperKitModelDownloads::Source WhisperKitModelDownloads::Source::standard()
{
    return Source{WhisperModelCatalog::availableModelIDs(), &WhisperModelCatalog::file,
                  WhisperModelStore::downloadBasePath(), WhisperModelCatalog::hubBaseUrl()};
}

WhisperKitModelDownloads::WhisperKitModelDownloads(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

// Stopping the streams aborts the transfers and removes their partial files; the waiting followers wake up,
// find their download gone and end.
WhisperKitModelDownloads::~WhisperKitModelDownloads()
{
    const QHash<QString, Running> running = std::exchange(m_running, {});
    for (const Running& download : running) {
        download.progress->stop();
    }
}

WhisperKitModelDownloads& WhisperKitModelDownloads::shared()
{
    static WhisperKitModelDownloads downloads(Source::standard());
    return downloads;
}

bool WhisperKitModelDownloads::isDownloaded(const QString& model) const
{
    const std::optional<WhisperModelFile> file = m_source.file(model);
    return file && WhisperModelStore::isInstalled(m_source.downloadBase, *file);
}

std::optional<double> WhisperKitModelDownloads::progress(const QString& model) const
{
    const auto found = m_running.constFind(model);
    if (found == m_running.cend()) {
        return std::nullopt;
    }
    return found->fraction;
}

QStringList WhisperKitModelDownloads::runningModels() const
{
    return m_order;
}

void WhisperKitModelDownloads::start(const QString& model, LumoSettingsDraftHolder& draft)
{
    const auto found = m_running.find(model);
    if (found != m_running.end()) {
        if (!found->drafts.contains(&draft)) {
            found->drafts.append(&draft);
        }
        return;
    }
    Running running;
    running.generation = ++m_generation;
    running.drafts.append(&draft);
    const std::optional<WhisperModelFile> file = m_source.file(model);
    running.progress = file ? WhisperModelDownloads::start(*file, m_source.downloadBase, m_source.hubBase)
                            : WhisperModelDownloads::failed(
                                  std::make_exception_ptr(WhisperModelDownloadError::unknownModel(model)));
    const auto progress = running.progress;
    const quint64 generation = running.generation;
    m_running.insert(model, std::move(running));
    m_order.append(model);
    Q_EMIT progressChanged(model);
    startDetached(follow(this, model, progress, generation), QStringLiteral("on-device model download"));
}

void WhisperKitModelDownloads::cancel(const QString& model)
{
    const auto found = m_running.find(model);
    if (found == m_running.end()) {
        return;
    }
    const std::shared_ptr<ModelDownloadProgress> progress = found->progress;
    m_running.erase(found);
    m_order.removeOne(model);
    progress->stop();
    releaseKeptDrafts();
    Q_EMIT cancelled(model);
}

void WhisperKitModelDownloads::keepUntilFinished(LumoSettingsDraftHolder& draft)
{
    if (!isAwaited(&draft) || m_kept.contains(&draft)) {
        return;
    }
    draft.setParent(this);
    m_kept.append(&draft);
}

void WhisperKitModelDownloads::detach(LumoSettingsDraftHolder& draft)
{
    for (Running& download : m_running) {
        download.drafts.removeAll(&draft);
    }
    releaseKeptDrafts();
}

bool WhisperKitModelDownloads::isAwaited(const LumoSettingsDraftHolder* draft) const
{
    return std::ranges::any_of(m_running, [draft](const Running& download) {
        return std::ranges::any_of(download.drafts,
                                   [draft](const auto& waiting) { return waiting == draft; });
    });
}

void WhisperKitModelDownloads::releaseKeptDrafts()
{
    QList<QPointer<LumoSettingsDraftHolder>> idle;
    m_kept.removeIf([this, &idle](const QPointer<LumoSettingsDraftHolder>& draft) {
        const bool awaited = draft && isAwaited(draft);
        if (!awaited) {
            idle.append(draft);
        }
        return !awaited;
    });
    for (const QPointer<LumoSettingsDraftHolder>& draft : idle) {
        delete draft.data();
    }
}

bool WhisperKitModelDownloads::isCurrent(const QString& model, quint64 generation) const
{
    const auto found = m_running.constFind(model);
    return found != m_running.cend() && found->generation == generation;
}

void WhisperKitModelDownloads::report(const QString& model, double fraction)
{
    m_running[model].fraction = fraction;
    Q_EMIT progressChanged(model);
}

void WhisperKitModelDownloads::succeed(const QString& model)
{
    const Running running = m_running.take(model);
    m_order.removeOne(model);
    for (const QPointer<LumoSettingsDraftHolder>& draft : running.drafts) {
        if (draft) {
            draft->edit([&model](LumoSettingsDraft& edited) { edited.whisperKitModel = model; });
        }
    }
    releaseKeptDrafts();
    Q_EMIT succeeded(model);
}

void WhisperKitModelDownloads::fail(const QString& model, const QString& description)
{
    m_running.remove(model);
    m_order.removeOne(model);
    releaseKeptDrafts();
    Q_EMIT failed(model, description);
}

QCoro::Task<void> WhisperKitModelDownloads::follow(QPointer<WhisperKitModelDownloads> self, QString model,
                                                   std::shared_ptr<ModelDownloadProgress> progress,
                                                   quint64 generation)
{
    // Every await is followed by the same question: a cancel (or the end of this object) has made this
    // download someone else's business, and what it reports now goes nowhere.
    try {
        while (const std::optional<double> fraction = co_await progress->next()) {
            if (!self || !self->isCurrent(model, generation)) {
                co_return;
            }
            self->report(model, *fraction);
        }
    } catch (...) {
        const QString description = describeError(std::current_exception());
        if (self && self->isCurrent(model, generation)) {
            self->fail(model, description);
        }
        co_return;
    }
    if (self && self->isCurrent(model, generation)) {
        self->succeed(model);
    }
}

void WhisperKitModelDownloads::noteAnswered(const QString& model)
{
    m_answered.insert(model);
}

void WhisperKitModelDownloads::forgetAnswers()
{
    m_answered.clear();
}
