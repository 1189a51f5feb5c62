#include "HUD/RecordingHUDView.h"

#include "HUD/HUDPalette.h"
#include "HUD/HUDParts.h"
#include "HUD/WaveformView.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"

#include <QBitmap>
#include <QClipboard>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using Kind = RecordingHUDState::Phase::Kind;

namespace {

constexpr int elapsedTickMs = 500;
constexpr int springMs = 320;
constexpr qreal engineChipMaxTextWidth = 116;

bool isActive(Kind kind)
{
    return kind == Kind::recording || kind == Kind::forging;
}

bool showsChips(Kind kind)
{
    return isActive(kind) || kind == Kind::inserted;
}

bool showsText(Kind kind)
{
    return kind == Kind::inserted || kind == Kind::notPasted || kind == Kind::heardNothing ||
           kind == Kind::cancelled;
}

// A critically damped spring (damping fraction 1) with a response of 0.32 s, over the animation's length.
QEasingCurve springCurve()
{
    QEasingCurve curve;
    curve.setCustomType([](qreal t) {
        const qreal omega = 2 * M_PI / 0.32 * (springMs / 1000.0);
        const qreal x = omega * t;
        const qreal end = 1 - (1 + omega) * std::exp(-omega);
        return (1 - (1 + x) * std::exp(-x)) / end;
    });
    return curve;
}

QColor mix(const QColor& from, const QColor& to, qreal progress)
{
    auto blend = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
}

} // namespace

RecordingHUDView::RecordingHUDView(RecordingHUDState* state, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_onCancel(std::move(onCancel))
{
    setFixedSize(cardWidth, cardHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    // The HUD always draws in the light scheme, whatever the desktop's appearance.
    setPalette(KMTheme::palette(KMAppearance::light));
    buildRows();

    m_phaseSpring = new QVariantAnimation(this);
    m_phaseSpring->setStartValue(0.0);
    m_phaseSpring->setEndValue(1.0);
    m_phaseSpring->setDuration(springMs);
    m_phaseSpring->setEasingCurve(springCurve());
    connect(m_phaseSpring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_springProgress = value.toReal();
        // The rows settle in from a faded state rather than blinking out. Once settled they are drawn without
        // the fade: the fade keeps a picture of the rows that only a repaint of the shown window renews, and
        // the HUD drawn into a picture for the overlay is never shown, so its clock would stand still.
        m_contentOpacity->setOpacity(0.4 + 0.6 * m_springProgress);
        m_contentOpacity->setEnabled(!qFuzzyCompare(m_springProgress, 1.0));
        m_plate->update();
    });
    m_outlineFrom = outlineColour();
    m_outlineTo = m_outlineFrom;

    m_elapsedTimer = new QTimer(this);
    m_elapsedTimer->setSingleShot(true);
    connect(m_elapsedTimer, &QTimer::timeout, this, [this] {
        updateElapsed();
        scheduleElapsedTick();
    });

    connect(state, &RecordingHUDState::phaseChanged, this, &RecordingHUDView::onPhaseChanged);
    for (auto signal : {&RecordingHUDState::recordingStartedAtChanged, &RecordingHUDState::modeTitleChanged,
                        &RecordingHUDState::modeSymbolChanged, &RecordingHUDState::transcriptPreviewChanged,
                        &RecordingHUDState::forgePreparingModelChanged, &RecordingHUDState::engineNameChanged,
                        &RecordingHUDState::engineRunsLocallyChanged}) {
        connect(state, signal, this, &RecordingHUDView::render);
    }
    connect(state, &RecordingHUDState::levelsChanged, this, [this] {
        m_waveform->setLevels(m_state->levels());
        m_forgingWaveform->setLevels(m_state->levels());
    });
    m_waveform->setLevels(state->levels());
    m_forgingWaveform->setLevels(state->levels());
    render();
    emberGlow(m_plate, state->phase().kind() == Kind::recording);
}

void RecordingHUDView::buildRows()
{
    // The card's background and the rows are siblings: the glow sits on the background, the phase transition
    // fades the rows, and Qt misplaces a widget whose effect is nested inside another effect.
    m_plate = new QWidget(this);
    m_plate->setObjectName(QStringLiteral("card"));
    m_plate->setGeometry(rect());
    m_plate->installEventFilter(this);
    m_content = new QWidget(this);
    m_content->setGeometry(rect());
    m_contentOpacity = new QGraphicsOpacityEffect(m_content);
    m_contentOpacity->setOpacity(1);
    // Only while the rows settle in (see the spring).
    m_contentOpacity->setEnabled(false);
    m_content->setGraphicsEffect(m_contentOpacity);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 11, 14, 11);
    column->setSpacing(7);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_glyphFrame = new QWidget(m_content);
    m_glyphFrame->setFixedSize(16, 16);
    m_dot = new PulsingDot(HUDPalette::emberGlow(), m_glyphFrame);
    m_dot->setObjectName(QStringLiteral("pulsingDot"));
    m_dot->setGeometry(0, 0, 16, 16);
    m_symbol = new HUDSymbol(m_glyphFrame);
    m_symbol->setObjectName(QStringLiteral("statusSymbol"));
    m_symbol->setGeometry(0, 0, 16, 16);
    m_title = new HUDText(KMTheme::font(13, QFont::DemiBold, KMTheme::Sizing::fixed), HUDPalette::text(), 1,
                          m_content);
    m_title->setObjectName(QStringLiteral("title"));
    m_elapsed = new HUDText(KMTheme::monospacedDigitFont(11, QFont::Medium, KMTheme::Sizing::fixed),
                            HUDPalette::muted(), 1, m_content, HUDText::Reader::forTheEye);
    m_elapsed->setObjectName(QStringLiteral("elapsed"));
    // Always as wide as its text: the title gives way when "10:00" needs a digit more than "9:59".
    m_elapsed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_closeButton = new HUDCloseButton(m_content);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    //: HUD close button cancels the dictation
    m_closeButton->setAccessibleName(tr("Cancel"));
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel) {
            m_onCancel();
        }
    });
    titleRow->addWidget(m_glyphFrame);
    titleRow->addWidget(m_title, 1);
    titleRow->addSpacing(4);
    titleRow->addWidget(m_elapsed);
    titleRow->addWidget(m_closeButton);
    column->addLayout(titleRow);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    m_waveform = new WaveformView(HUDPalette::emberGlow(), true, m_content);
    m_waveform->setObjectName(QStringLiteral("waveform"));
    m_waveform->setFixedHeight(24);
    m_forgingRow = new QWidget(m_content);
    m_forgingRow->setObjectName(QStringLiteral("forgingRow"));
    auto* forging = new QHBoxLayout(m_forgingRow);
    forging->setContentsMargins(0, 0, 0, 0);
    forging->setSpacing(8);
    m_forgingWaveform = new WaveformView(HUDPalette::ember(0.35f), false, m_forgingRow);
    m_forgingWaveform->setObjectName(QStringLiteral("forgingWaveform"));
    m_forgingWaveform->setFixedHeight(24);
    m_spinner = new HUDSpinner(HUDPalette::ember(), m_forgingRow);
    m_spinner->setObjectName(QStringLiteral("progress"));
    forging->addWidget(m_forgingWaveform, 1);
    forging->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_message = new HUDText(KMTheme::systemFont(11, QFont::Normal, KMTheme::Sizing::fixed),
                            HUDPalette::muted(), 2, m_content);
    m_message->setObjectName(QStringLiteral("message"));
    m_emptyMiddle = new QWidget(m_content);
    m_emptyMiddle->setObjectName(QStringLiteral("emptyMiddle"));
    for (QWidget* row :
         {static_cast<QWidget*>(m_waveform), m_forgingRow, static_cast<QWidget*>(m_message), m_emptyMiddle}) {
        middle->addWidget(row, 0, Qt::AlignTop);
    }
    column->addLayout(middle);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(6);
    m_modeChip = new HUDChip(HUDPalette::teal(), std::nullopt, m_content);
    m_modeChip->setObjectName(QStringLiteral("modeChip"));
    m_engineChip = new HUDChip(HUDPalette::muted(), engineChipMaxTextWidth, m_content);
    m_engineChip->setObjectName(QStringLiteral("engineChip"));
    m_keyHint = new HUDText(KMTheme::systemFont(10, QFont::Normal, KMTheme::Sizing::fixed),
                            HUDPalette::muted(), 1, m_content);
    m_keyHint->setAlignment(Qt::AlignRight);
    m_keyHint->setObjectName(QStringLiteral("keyHint"));
    // The hint shrinks (the chips never do), so it gives way first when space runs short.
    m_keyHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    //: HUD button after a failure that a settings page mends
    m_settingsButton = new HUDActionButton(tr("Open Settings"), m_content);
    m_settingsButton->setObjectName(QStringLiteral("openSettingsButton"));
    connect(m_settingsButton, &QAbstractButton::clicked, this, [this] {
        const std::optional<LumoSettingsSection> section =
            m_state ? m_state->phase().settingsSection() : std::nullopt;
        if (section && m_onOpenSettings) {
            m_onOpenSettings(*section);
        }
    });
    //: HUD button: puts the text that was not pasted on the clipboard
    m_copyButton = new HUDActionButton(tr("Copy"), m_content);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(m_copyButton, &QAbstractButton::clicked, this, [this] {
        if (m_state) {
            QGuiApplication::clipboard()->setText(m_state->transcriptPreview());
            //: HUD button once the text is on the clipboard
            m_copyButton->setText(tr("Copied"));
        }
    });
    bottomRow->addWidget(m_modeChip);
    bottomRow->addWidget(m_engineChip);
    // The stretch keeps the chips at the left edge whether or not a hint follows them.
    bottomRow->addSpacing(4);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_keyHint);
    bottomRow->addWidget(m_settingsButton);
    bottomRow->addWidget(m_copyButton);
    column->addLayout(bottomRow);
    column->addStretch(1);
}

void RecordingHUDView::setOnOpenSettings(std::function<void(LumoSettingsSection)> onOpenSettings)
{
    m_onOpenSettings = std::move(onOpenSettings);
}

void RecordingHUDView::setOpaqueBackdrop(bool opaque)
{
    m_opaqueBackdrop = opaque;
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
    m_plate->update();
}

QString RecordingHUDView::title() const
{
    const RecordingHUDState::Phase phase = m_state->phase();
    switch (phase.kind()) {
    case Kind::hidden:
        return QString();
    case Kind::recording:
        //: HUD title while recording
        return tr("Lumo is listening …");
    case Kind::forging:
        if (m_state->forgePreparingModel()) {
            //: HUD title while the on-device engine specialises its model on first run
            return tr("Preparing the model (one-time) …");
        }
        //: HUD title while transcribing/cleaning
        return tr("Lumo is forging the text …");
    case Kind::inserted:
        if (!phase.message().isEmpty()) {
            return phase.message();
        }
        //: HUD title after insertion
        return tr("%1 words inserted").arg(phase.words());
    case Kind::notPasted:
        //: HUD title when the text did not reach the cursor (another application in front, or the
        //: application did not take it); the text below it is in the history
        return tr("Not pasted — it is in the history");
    case Kind::heardNothing:
        //: HUD title for empty transcript
        return tr("Lumo heard nothing");
    case Kind::cancelled:
        //: HUD title after Esc cancel
        return tr("Cancelled");
    case Kind::error:
        //: HUD title on error
        return tr("Lumo hit a snag");
    }
    return QString();
}

QString RecordingHUDView::subtitle() const
{
    switch (m_state->phase().kind()) {
    case Kind::cancelled:
        //: HUD hint after cancel
        return tr("Nothing was inserted.");
    case Kind::heardNothing:
        //: HUD hint for empty transcript
        return tr("Hold the key while you speak, then let go.");
    default:
        return QString();
    }
}

QString RecordingHUDView::message() const
{
    return m_message->isHidden() ? m_keyHint->text() : m_message->text();
}

QColor RecordingHUDView::outlineColour() const
{
    return isActive(m_state->phase().kind()) ? HUDPalette::ember(0.45f) : HUDPalette::teal(0.4f);
}

QString RecordingHUDView::elapsedText(const QDateTime& from, const QDateTime& to)
{
    const qint64 seconds = qMax<qint64>(0, from.msecsTo(to) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RecordingHUDView::onPhaseChanged()
{
    // The outline moves on from the colour it shows right now.
    m_outlineFrom = mix(m_outlineFrom, m_outlineTo, m_springProgress);
    m_outlineTo = outlineColour();
    //: HUD button: puts the text that was not pasted on the clipboard
    m_copyButton->setText(tr("Copy"));
    render();
    emberGlow(m_plate, m_state->phase().kind() == Kind::recording);
    m_springProgress = 0;
    m_phaseSpring->stop();
    KMMotion::run(m_phaseSpring);
}

void RecordingHUDView::render()
{
    if (!m_state) {
        return;
    }
    const RecordingHUDState::Phase phase = m_state->phase();
    renderTitleRow(phase);
    renderMiddleRow(phase);
    renderBottomRow(phase);
    m_plate->update();
    if (title() != m_announcedTitle || message() != m_announcedMessage) {
        m_announcedTitle = title();
        m_announcedMessage = message();
        Q_EMIT announcementChanged();
    }
}

void RecordingHUDView::renderTitleRow(const RecordingHUDState::Phase& phase)
{
    m_dot->setVisible(phase.kind() == Kind::recording);
    switch (phase.kind()) {
    case Kind::forging:
        m_symbol->setSymbol(QStringLiteral("hammer.fill"), 11, HUDPalette::emberGlow());
        break;
    case Kind::inserted:
        m_symbol->setSymbol(QStringLiteral("checkmark.circle.fill"), 13, HUDPalette::tealLight());
        break;
    case Kind::notPasted:
        m_symbol->setSymbol(QStringLiteral("clock.arrow.circlepath"), 12, HUDPalette::amber());
        break;
    case Kind::heardNothing:
    case Kind::cancelled:
        m_symbol->setSymbol(QStringLiteral("moon.zzz.fill"), 12, HUDPalette::muted());
        break;
    case Kind::error:
        m_symbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), 12, HUDPalette::amber());
        break;
    case Kind::hidden:
    case Kind::recording:
        m_symbol->setSymbol(QString(), 0, QColor());
        break;
    }
    m_symbol->setVisible(!m_symbol->name().isEmpty());
    m_title->setText(title());

    const bool showsElapsed = phase.kind() == Kind::recording && m_state->recordingStartedAt().has_value();
    m_elapsed->setVisible(showsElapsed);
    if (showsElapsed) {
        updateElapsed();
        scheduleElapsedTick();
    } else {
        m_elapsedTimer->stop();
    }
    m_closeButton->setVisible(isActive(phase.kind()));
}

void RecordingHUDView::renderMiddleRow(const RecordingHUDState::Phase& phase)
{
    m_waveform->setVisible(phase.kind() == Kind::recording);
    m_forgingRow->setVisible(phase.kind() == Kind::forging);
    // An error has the card to itself (no chips below it): a third line, unless it offers a way to mend it.
    m_message->setMaxLines(phase.kind() == Kind::error && !phase.settingsSection() ? 3 : 2);
    const QString preview = m_state->transcriptPreview();
    if (phase.kind() == Kind::error) {
        m_message->setText(phase.message());
    } else if (showsText(phase.kind())) {
        m_message->setText(preview.isEmpty() ? subtitle() : preview);
    } else {
        m_message->setText(QString());
    }
    m_message->setVisible(!isActive(phase.kind()) && phase.kind() != Kind::hidden);
    m_emptyMiddle->setVisible(phase.kind() == Kind::hidden);
}

void RecordingHUDView::renderBottomRow(const RecordingHUDState::Phase& phase)
{
    const bool chips = showsChips(phase.kind());
    m_modeChip->setContent(m_state->modeSymbol(), m_state->modeTitle());
    m_modeChip->setVisible(chips && !m_state->modeTitle().isEmpty());
    m_engineChip->setContent(m_state->engineRunsLocally() ? QStringLiteral("laptopcomputer")
                                                          : QStringLiteral("cloud"),
                             m_state->engineName());
    m_engineChip->setVisible(chips && !m_state->engineName().isEmpty());
    QString hint;
    if (phase.kind() == Kind::recording) {
        hint = m_state->recordingHint();
    } else if (phase.kind() == Kind::forging) {
        hint = m_state->forgingHint();
    }
    m_keyHint->setText(hint);
    m_keyHint->setVisible(!hint.isEmpty());
    m_settingsButton->setVisible(phase.kind() == Kind::error && phase.settingsSection().has_value());
    m_copyButton->setVisible(phase.kind() == Kind::notPasted && !m_state->transcriptPreview().isEmpty());
}

void RecordingHUDView::updateElapsed()
{
    const std::optional<QDateTime> start = m_state ? m_state->recordingStartedAt() : std::nullopt;
    if (start) {
        m_elapsed->setText(elapsedText(*start, QDateTime::currentDateTimeUtc()));
    }
}

void RecordingHUDView::scheduleElapsedTick()
{
    const std::optional<QDateTime> start = m_state->recordingStartedAt();
    if (!start) {
        return;
    }
    // Ticks fall on the start time plus whole half-seconds, so the seconds turn over on time.
    const qint64 sinceStart = start->msecsTo(QDateTime::currentDateTimeUtc());
    const qint64 intoTick = ((sinceStart % elapsedTickMs) + elapsedTickMs) % elapsedTickMs;
    m_elapsedTimer->start(int(elapsedTickMs - intoTick));
}

bool RecordingHUDView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plate && event->type() == QEvent::Paint) {
        paintCard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRegion RecordingHUDView::opaqueShape()
{
    QBitmap mask(cardWidth, cardHeight);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, cardWidth, cardHeight), cornerRadius, cornerRadius);
    painter.fillPath(shape, Qt::color1);
    painter.end();
    return QRegion(mask);
}

void RecordingHUDView::paintCard()
{
    QPainter painter(m_plate);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    const QColor outline = mix(m_outlineFrom, m_outlineTo, m_springProgress);
    if (m_opaqueBackdrop) {
        // The window is cut to whole pixels, so its rounded corners step. The outline becomes a band that
        // fills the steps out to the cut, and the card's smooth edge lies inside it: the eye follows the
        // smooth edge.
        const QColor base = mix(Qt::white, HUDPalette::backdrop(), 0.72);
        painter.fillRect(card, base);
        painter.fillRect(card, outline);
        QPainterPath inner;
        inner.addRoundedRect(card.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
        painter.fillPath(inner, base);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // There is no blurred material behind windows here: a pale base stands in for it.
    painter.fillPath(shape, QColor(255, 255, 255, 140));
    painter.fillPath(shape, HUDPalette::backdrop(0.72f));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}
