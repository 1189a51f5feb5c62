#pragma once

#include "Core/WhisperKitWarmState.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <functional>
#include <optional>

class AppState;
class LumoSettingsDraftHolder;
class QComboBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class SymbolLabel;
class WhisperKitModelDownloads;

// The on-device engine's model: the picker, and below it where the chosen model stands (not downloaded,
// downloading, failed, being prepared by the engine, ready). A model that is not on disk is never chosen
// silently: picking it asks whether to download it, and it becomes the draft's model only once its download
// has finished. Coming on screen with a model that is not on disk asks the same, unless the user has
// answered that already. Downloads, and those answers, belong to WhisperKitModelDownloads, not to the
// section, so they go on when the section is gone and a new section shows the download that is running.
//
// Widgets: "whisperKitModelPicker", the status pages "modelStatus.<state>" in a "whisperKitModelStatus"
// stack, the question "whisperKitDownloadQuestion".
class WhisperKitModelSection : public SettingsFormSection {
    Q_OBJECT
public:
    using RetryPrewarm = std::function<void()>;

    WhisperKitModelSection(LumoSettingsDraftHolder& draft, WhisperKitModelDownloads& downloads,
                           WhisperKitWarmState warmState, RetryPrewarm onRetryPrewarm,
                           QWidget* parent = nullptr);

    // The engine's preparation of the model, as the application reports it.
    void setWarmState(WhisperKitWarmState warmState);
    // Shows the application's warm state from now on, as it changes.
    void followWarmState(const AppState& state);

    // The picker's choice: the draft's model at once when it is on disk, otherwise the download question.
    void pickModel(const QString& model);
    void startDownload(const QString& model);
    void cancelDownload();

    std::optional<QString> pendingModel() const { return m_pendingModel; }
    std::optional<QString> downloadingModel() const { return m_downloadingModel; }
    std::optional<QString> downloadError() const { return m_downloadError; }

    // The approximate download size shown in the question.
    static QString approximateSize(const QString& model);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeDownloadingPage();
    QWidget* makeErrorPage();
    QWidget* makePreparingPage();
    QWidget* makePreparationFailedPage();
    QWidget* makeReadyPage();
    QWidget* makeNotDownloadedPage();

    void attachToRunningDownload();
    void askToDownload(const QString& model);
    void closeQuestion();
    void onProgress(const QString& model);
    void onSucceeded(const QString& model);
    void onFailed(const QString& model, const QString& description);
    void onCancelled(const QString& model);
    void showState();

    LumoSettingsDraftHolder& m_draft;
    WhisperKitModelDownloads& m_downloads;
    WhisperKitWarmState m_warmState;
    RetryPrewarm m_retryPrewarm;

    std::optional<QString> m_pendingModel;
    std::optional<QString> m_downloadingModel;
    double m_fraction = 0;
    std::optional<QString> m_downloadError;

    QComboBox* m_picker;
    QStackedWidget* m_status;
    QLabel* m_downloadingTitle = nullptr;
    QLabel* m_percentage = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_errorText = nullptr;
    QMessageBox* m_question = nullptr;
    QPushButton* m_downloadButton = nullptr;
};
