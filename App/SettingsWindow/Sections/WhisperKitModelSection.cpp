#include "SettingsWindow/Sections/WhisperKitModelSection.h"

#include "Core/AppState.h"
#include "LinuxWording.h"
#include "Settings/LumoSpeechBackendChoice.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/SymbolLabel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The status pages, in the order of the stack.
enum class Status { downloading, error, preparing, preparationFailed, ready, notDownloaded };
constexpr int progressSteps = 1000;

QPushButton* whisperKitModelSectionSmallButton(const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFont(SettingsFormPage::captionFont());
    return button;
}

QWidget* page(const QString& objectName, QLayout* layout)
{
    auto* widget = new QWidget;
    widget->setObjectName(objectName);
    layout->setContentsMargins(0, 2, 0, 2);
    widget->setLayout(layout);
    return widget;
}
} // namespace

WhisperKitModelSection::WhisperKitModelSection(LumoSettingsDraftHolder& draft,
                                               WhisperKitModelDownloads& downloads,
                                               WhisperKitWarmState warmState, RetryPrewarm onRetryPrewarm,
                                               QWidget* parent)
    : SettingsFormSection(LinuxWording::whisperModelHeader(), LinuxWording::whisperModelFooter(), parent)
    , m_draft(draft)
    , m_downloads(downloads)
    , m_warmState(std::move(warmState))
    , m_retryPrewarm(std::move(onRetryPrewarm))
    , m_picker(new QComboBox)
    , m_status(new QStackedWidget)
{
    m_picker->setObjectName(QStringLiteral("whisperKitModelPicker"));
    for (const QString& model : m_downloads.offeredModels()) {
        m_picker->addItem(whisperKitModelLabel(model), model);
    }
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { pickModel(m_picker->itemData(index).toString()); });
    //: Settings row label
    addLabeledRow(tr("Model"), m_picker);

    m_status->setObjectName(QStringLiteral("whisperKitModelStatus"));
    m_status->addWidget(makeDownloadingPage());
    m_status->addWidget(makeErrorPage());
    m_status->addWidget(makePreparingPage());
    m_status->addWidget(makePreparationFailedPage());
    m_status->addWidget(makeReadyPage());
    m_status->addWidget(makeNotDownloadedPage());
    addRow(m_status);

    connect(&m_downloads, &WhisperKitModelDownloads::progressChanged, this,
            &WhisperKitModelSection::onProgress);
    connect(&m_downloads, &WhisperKitModelDownloads::succeeded, this, &WhisperKitModelSection::onSucceeded);
    connect(&m_downloads, &WhisperKitModelDownloads::failed, this, &WhisperKitModelSection::onFailed);
    connect(&m_downloads, &WhisperKitModelDownloads::cancelled, this, &WhisperKitModelSection::onCancelled);
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, &WhisperKitModelSection::showState);
    attachToRunningDownload();
    showState();
}

void WhisperKitModelSection::setWarmState(WhisperKitWarmState warmState)
{
    m_warmState = std::move(warmState);
    showState();
}

void WhisperKitModelSection::followWarmState(const AppState& state)
{
    setWarmState(state.whisperKitWarmState());
    connect(&state, &AppState::whisperKitWarmStateChanged, this,
            [this, &state] { setWarmState(state.whisperKitWarmState()); });
}

QString WhisperKitModelSection::approximateSize(const QString& model)
{
    if (model == QLatin1String("large-v3-v20240930_turbo")) {
        return QStringLiteral("~1.5 GB");
    }
    if (model == QLatin1String("small")) {
        return QStringLiteral("~0.5 GB");
    }
    //: Approximate download size of a model whose size is not known
    return tr("varies");
}

void WhisperKitModelSection::pickModel(const QString& model)
{
    if (model == m_draft.draft().whisperKitModel) {
        return;
    }
    if (m_downloads.isDownloaded(model)) {
        m_draft.edit([&model](LumoSettingsDraft& edited) { edited.whisperKitModel = model; });
        return;
    }
    showState(); // the picker keeps showing the draft's model
    askToDownload(model);
}

void WhisperKitModelSection::startDownload(const QString& model)
{
    closeQuestion();
    m_downloadError.reset();
    m_fraction = 0;
    m_downloadingModel = model;
    showState();
    m_downloads.start(model, m_draft);
}

void WhisperKitModelSection::cancelDownload()
{
    if (const std::optional<QString> model = std::exchange(m_downloadingModel, std::nullopt)) {
        m_downloads.cancel(*model);
    }
    showState();
}

void WhisperKitModelSection::showEvent(QShowEvent* event)
{
    SettingsFormSection::showEvent(event);
    attachToRunningDownload();
    showState();
    const QString model = m_draft.draft().whisperKitModel;
    if (!m_downloadingModel && !m_pendingModel && !m_downloads.isDownloaded(model) &&
        !m_downloads.wasAnswered(model)) {
        askToDownload(model);
    }
}

// A section made while a download runs (the page built again, the guide opened meanwhile) shows that
// download rather than offering a second one.
void WhisperKitModelSection::attachToRunningDownload()
{
    if (m_downloadingModel) {
        return;
    }
    const QStringList running = m_downloads.runningModels();
    if (running.isEmpty()) {
        return;
    }
    m_downloadingModel = running.constFirst();
    m_fraction = m_downloads.progress(*m_downloadingModel).value_or(0);
    m_downloadError.reset();
    m_downloads.start(*m_downloadingModel, m_draft);
}

void WhisperKitModelSection::askToDownload(const QString& model)
{
    m_pendingModel = model;
    if (!m_question) {
        //: Title of the question before a model download
        m_question = new QMessageBox(QMessageBox::Question, tr("Download this model?"), QString(),
                                     QMessageBox::NoButton, this);
        m_question->setObjectName(QStringLiteral("whisperKitDownloadQuestion"));
        //: Button of the model download question
        m_downloadButton = m_question->addButton(tr("Download"), QMessageBox::AcceptRole);
        m_downloadButton->setObjectName(QStringLiteral("confirmDownloadButton"));
        QPushButton* cancel = m_question->addButton(QMessageBox::Cancel);
        cancel->setObjectName(QStringLiteral("cancelDownloadQuestionButton"));
        // A download of a gigabyte or more is never one Enter away: Enter answers no, "Download" is chosen
        // on purpose.
        m_question->setDefaultButton(cancel);
        // Any way of closing the question answers it and forgets the model it asked about; only "Download"
        // fetches it.
        connect(m_question, &QMessageBox::finished, this, [this] {
            const std::optional<QString> model = std::exchange(m_pendingModel, std::nullopt);
            if (!model) {
                return;
            }
            m_downloads.noteAnswered(*model);
            if (m_question->clickedButton() == m_downloadButton) {
                startDownload(*model);
            }
        });
    }
    m_question->setText(
        LinuxWording::whisperModelDownloadMessage(whisperKitModelLabel(model), approximateSize(model)));
    m_question->open();
}

void WhisperKitModelSection::closeQuestion()
{
    m_pendingModel.reset();
    if (m_question && m_question->isVisible()) {
        m_question->done(QMessageBox::Cancel);
    }
}

void WhisperKitModelSection::onProgress(const QString& model)
{
    if (model == m_downloadingModel) {
        m_fraction = m_downloads.progress(model).value_or(m_fraction);
        showState();
    }
}

void WhisperKitModelSection::onSucceeded(const QString& model)
{
    if (model == m_downloadingModel) {
        m_downloadingModel.reset();
        showState();
    }
}

void WhisperKitModelSection::onFailed(const QString& model, const QString& description)
{
    if (model == m_downloadingModel) {
        m_downloadingModel.reset();
        m_downloadError = description;
        showState();
    }
}

void WhisperKitModelSection::onCancelled(const QString& model)
{
    if (model == m_downloadingModel) {
        m_downloadingModel.reset();
        showState();
    }
}

void WhisperKitModelSection::showState()
{
    const QString model = m_draft.draft().whisperKitModel;
    {
        const QSignalBlocker blocker(m_picker);
        m_picker->setCurrentIndex(m_picker->findData(model));
    }
    m_picker->setEnabled(!m_downloadingModel);

    Status status = Status::notDownloaded;
    if (m_downloadingModel) {
        status = Status::downloading;
        //: On-device model status; %1 is the model
        m_downloadingTitle->setText(tr("Downloading %1…").arg(whisperKitModelLabel(*m_downloadingModel)));
        const QLocale locale;
        m_percentage->setText(locale.toString(qRound(m_fraction * 100)) + locale.percent());
        m_progressBar->setValue(int(std::lround(m_fraction * progressSteps)));
    } else if (m_downloadError) {
        status = Status::error;
        m_errorText->setText(*m_downloadError);
    } else if (m_downloads.isDownloaded(model)) {
        switch (m_warmState.kind()) {
        case WhisperKitWarmState::Kind::warming:
            status = Status::preparing;
            break;
        case WhisperKitWarmState::Kind::failed:
            status = Status::preparationFailed;
            break;
        case WhisperKitWarmState::Kind::notNeeded:
        case WhisperKitWarmState::Kind::warm:
            status = Status::ready;
            break;
        }
    }
    m_status->setCurrentIndex(int(status));
    // The stack is as large as the page it shows, not as its largest page: a hidden page's long line must
    // not widen the section beyond the narrowest window.
    for (int index = 0; index < m_status->count(); ++index) {
        const QSizePolicy::Policy policy =
            index == int(status) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_status->widget(index)->setSizePolicy(policy, policy);
    }
    m_status->adjustSize();
}

QWidget* WhisperKitModelSection::makeDownloadingPage()
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    m_downloadingTitle = new QLabel;
    m_downloadingTitle->setTextFormat(Qt::PlainText);
    m_downloadingTitle->setFont(SettingsFormPage::captionFont());
    m_percentage =
        new TintedLabel(QString(), KMTheme::textMuted, KMTheme::monospacedDigitFont(11, QFont::Normal));
    m_percentage->setObjectName(QStringLiteral("downloadPercentage"));
    line->addWidget(m_downloadingTitle);
    line->addStretch(1);
    line->addWidget(m_percentage);
    column->addLayout(line);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("downloadProgress"));
    m_progressBar->setRange(0, progressSteps);
    m_progressBar->setTextVisible(false);
    column->addWidget(m_progressBar);
    //: Button that stops a model download
    QPushButton* cancel =
        whisperKitModelSectionSmallButton(tr("Cancel"), QStringLiteral("cancelDownloadButton"));
    connect(cancel, &QPushButton::clicked, this, &WhisperKitModelSection::cancelDownload);
    column->addWidget(cancel, 0, Qt::AlignLeft);
    return page(QStringLiteral("modelStatus.downloading"), column);
}

QWidget* WhisperKitModelSection::makeErrorPage()
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(5);
    line->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), QString(),
                                    KMTheme::systemOrange, SettingsFormPage::captionFont()),
                    0, Qt::AlignTop);
    m_errorText = new TintedLabel(QString(), KMTheme::systemOrange, SettingsFormPage::captionFont());
    m_errorText->setObjectName(QStringLiteral("downloadErrorText"));
    m_errorText->setWordWrap(true);
    line->addWidget(m_errorText, 1);
    column->addLayout(line);
    //: Button that downloads the model again after a failure
    QPushButton* retry =
        whisperKitModelSectionSmallButton(tr("Try again"), QStringLiteral("retryDownloadButton"));
    connect(retry, &QPushButton::clicked, this, [this] { startDownload(m_draft.draft().whisperKitModel); });
    column->addWidget(retry, 0, Qt::AlignLeft);
    return page(QStringLiteral("modelStatus.error"), column);
}

QWidget* WhisperKitModelSection::makePreparingPage()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(60, 6);
    // Level with the first line of the text, which may wrap onto a second.
    const int firstLineMiddle = (QFontMetrics(SettingsFormPage::captionFont()).height() - busy->height()) / 2;
    auto* busyHolder = new QVBoxLayout;
    busyHolder->setContentsMargins(0, firstLineMiddle, 0, 0);
    busyHolder->addWidget(busy);
    busyHolder->addStretch(1);
    row->addLayout(busyHolder);
    auto* text = new TintedLabel(LinuxWording::whisperModelPreparing(), KMTheme::textMuted,
                                 SettingsFormPage::captionFont());
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return page(QStringLiteral("modelStatus.preparing"), row);
}

QWidget* WhisperKitModelSection::makePreparationFailedPage()
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"),
                                      //: On-device model status
                                      tr("Model preparation failed"), KMTheme::systemOrange,
                                      SettingsFormPage::captionFont()));
    //: Button that prepares the model again
    QPushButton* retry =
        whisperKitModelSectionSmallButton(tr("Try again"), QStringLiteral("retryPrewarmButton"));
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_retryPrewarm) {
            m_retryPrewarm();
        }
    });
    column->addWidget(retry, 0, Qt::AlignLeft);
    return page(QStringLiteral("modelStatus.preparationFailed"), column);
}

QWidget* WhisperKitModelSection::makeReadyPage()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle"), LinuxWording::whisperModelReady(),
                                   KMTheme::textMuted, SettingsFormPage::captionFont()));
    row->addStretch(1);
    return page(QStringLiteral("modelStatus.ready"), row);
}

QWidget* WhisperKitModelSection::makeNotDownloadedPage()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new SymbolLabel(QStringLiteral("arrow.down.circle"),
                                   //: On-device model status
                                   tr("Model not downloaded yet"), KMTheme::textMuted,
                                   SettingsFormPage::captionFont()));
    row->addStretch(1);
    //: Button that downloads the chosen model
    QPushButton* download =
        whisperKitModelSectionSmallButton(tr("Download"), QStringLiteral("downloadModelButton"));
    connect(download, &QPushButton::clicked, this,
            [this] { startDownload(m_draft.draft().whisperKitModel); });
    row->addWidget(download);
    return page(QStringLiteral("modelStatus.notDownloaded"), row);
}
