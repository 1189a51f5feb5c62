#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"
#include "Backends/OnDevice/WhisperModelDownloader.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class LumoSettingsDraftHolder;

// The on-device model downloads of the whole application, one per model id. Every place that offers a
// model (the engine page, the first-run guide) attaches to the download that is already running instead of
// starting a second request, so leaving a page and coming back shows the same progress. A download runs
// until it ends or is cancelled, whatever page is on screen; when it succeeds it writes the model id into
// every draft that asked for it and is still there, through that draft's own rule for keeping edits.
//
// A closing settings window hands its draft over (keepUntilFinished), so a download that ends after the
// window still selects its model in the stored settings. A first-run guide that is skipped or finished
// detaches its draft, and nothing is written into it any more.
//
// The user's answers to "Download this model?" are kept here too, as long as the application runs: a page
// that comes on screen again, in a window opened again, does not ask again what the user has answered.
class WhisperKitModelDownloads : public QObject {
    Q_OBJECT
public:
    // Where models come from and go to.
    struct Source {
        // The ids offered to the user, in order, and the pinned file behind an id.
        QStringList models;
        std::function<std::optional<WhisperModelFile>(const QString&)> file;
        QString downloadBase;
        QUrl hubBase;

        // The pinned catalog, the data folder and the hub (HF_ENDPOINT honoured), read when called.
        static Source standard();
    };

    explicit WhisperKitModelDownloads(Source source, QObject* parent = nullptr);
    ~WhisperKitModelDownloads() override;

    // The application's one instance, over the standard source.
    static WhisperKitModelDownloads& shared();

    const QStringList& offeredModels() const { return m_source.models; }
    bool isDownloaded(const QString& model) const;
    // The fraction received so far of a running download; none when `model` is not being downloaded.
    std::optional<double> progress(const QString& model) const;
    // The models being downloaded, oldest first.
    QStringList runningModels() const;

    // Starts downloading `model`, or joins its running download; either way `draft` is given the id when
    // the download succeeds.
    void start(const QString& model, LumoSettingsDraftHolder& draft);
    // Stops the download (its partial file is removed) without an error; nothing is selected.
    void cancel(const QString& model);

    // Takes `draft` over from its closing owner while downloads it waits for are running, and deletes it
    // once the last of them has ended. A draft that waits for none is left to its owner.
    void keepUntilFinished(LumoSettingsDraftHolder& draft);
    // No download writes into `draft` from now on.
    void detach(LumoSettingsDraftHolder& draft);

    // The user answered whether to download `model`, either way.
    void noteAnswered(const QString& model);
    bool wasAnswered(const QString& model) const { return m_answered.contains(model); }
    // The user chose the on-device engine again, or asked for its setup: the question is theirs to answer
    // anew.
    void forgetAnswers();

Q_SIGNALS:
    void progressChanged(const QString& model);
    void succeeded(const QString& model);
    void failed(const QString& model, const QString& description);
    void cancelled(const QString& model);

private:
    struct Running {
        std::shared_ptr<ModelDownloadProgress> progress;
        double fraction = 0;
        quint64 generation = 0;
        QList<QPointer<LumoSettingsDraftHolder>> drafts;
    };

    bool isCurrent(const QString& model, quint64 generation) const;
    void report(const QString& model, double fraction);
    void succeed(const QString& model);
    void fail(const QString& model, const QString& description);
    bool isAwaited(const LumoSettingsDraftHolder* draft) const;
    void releaseKeptDrafts();
    static QCoro::Task<void> follow(QPointer<WhisperKitModelDownloads> self, QString model,
                                    std::shared_ptr<ModelDownloadProgress> progress, quint64 generation);

    Source m_source;
    QHash<QString, Running> m_running;
    QStringList m_order;
    // Drafts of closed windows, owned here until their downloads have ended.
    QList<QPointer<LumoSettingsDraftHolder>> m_kept;
    quint64 m_generation = 0;
    QSet<QString> m_answered;
};
