#include "Onboarding/Steps/WelcomeStep.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingViewState.h"
#include "Settings/DictationKeyUse.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyCapView.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int emblemSize = 92;
// Room around the emblem for its breathing and its glow.
constexpr int emblemRoom = 16;
constexpr qreal riseDistance = 8;
// What the key still needs wraps within this width.
constexpr int needWidth = 440;
} // namespace

// The round emblem with the waveform, drawn at the reveal's opacity and the breathing's scale (the glow
// follows what is drawn).
class WelcomeStep::Emblem : public QWidget {
public:
    explicit Emblem(QWidget* parent)
        : QWidget(parent)
        , m_breathing(new QVariantAnimation(this))
    {
        setFixedSize(emblemSize + 2 * emblemRoom, emblemSize + 2 * emblemRoom);
        m_breathing->setStartValue(1.0);
        m_breathing->setEndValue(1.03);
        m_breathing->setDuration(3000);
        m_breathing->setEasingCurve(QEasingCurve::InOutSine);
        // Drawn again only when the emblem has grown or shrunk by a quarter of a pixel: in between the
        // drawing would not change, and each one blurs the emblem's glow anew.
        connect(m_breathing, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const qreal steps = 4.0 * emblemSize;
            const qreal scale = 1 + std::round((value.toReal() - 1) * steps) / steps;
            if (scale != m_scale) {
                m_scale = scale;
                update();
            }
        });
        // Back and forth for ever: each run ends where the next one starts, the other way.
        connect(m_breathing, &QVariantAnimation::finished, this, [this] {
            m_breathing->setDirection(m_breathing->direction() == QAbstractAnimation::Forward
                                          ? QAbstractAnimation::Backward
                                          : QAbstractAnimation::Forward);
            m_breathing->start();
        });
    }

    qreal opacity = 0;

    void breathe(bool animated)
    {
        if (animated && m_breathing->state() != QAbstractAnimation::Running) {
            m_breathing->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        // The faint teal of the design, drawn opaque over the guide's ground: the glow is the shadow of what
        // is drawn, and a translucent disc would cast next to none.
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            KMTheme::blended(KMTheme::teal.resolved(this), 0.14, KMTheme::background.resolved(this)));
        painter.drawEllipse(QPointF(0, 0), emblemSize / 2.0, emblemSize / 2.0);
        KMSymbols::paint(painter, QStringLiteral("waveform"), QRectF(-19, -19, 38, 38),
                         KMTheme::tealLight.resolved(this));
    }

private:
    QVariantAnimation* m_breathing;
    qreal m_scale = 1;
};

WelcomeStep::WelcomeStep(OnboardingViewState& viewState, QWidget* parent)
    : OnboardingStepPage(viewState, parent)
    , m_emblem(new Emblem(this))
    , m_texts(new QWidget(this))
    , m_line(new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(16, QFont::Normal), m_texts))
    , m_keyHolder(new QWidget(m_texts))
    , m_key(nullptr)
    , m_need(new TintedLabel(QString(), KMTheme::textMuted, KMTheme::systemFont(13, QFont::Normal), m_texts))
    , m_reveal(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("welcomeStep"));
    m_emblem->setObjectName(QStringLiteral("welcomeEmblem"));
    emberGlow(m_emblem, true);

    // The product's name is shown as it is, never translated.
    auto* title = new TintedLabel(QStringLiteral("Lumo"), KMTheme::textPrimary,
                                  KMTheme::font(46, QFont::DemiBold), m_texts);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    m_line->setObjectName(QStringLiteral("welcomeLine"));
    m_line->setAlignment(Qt::AlignCenter);
    m_need->setObjectName(QStringLiteral("welcomeKeyNeed"));
    m_need->setAlignment(Qt::AlignCenter);
    m_need->setWordWrap(true);
    m_need->setFixedWidth(needWidth);
    auto* texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(18);
    texts->addWidget(title, 0, Qt::AlignHCenter);
    texts->addWidget(m_line, 0, Qt::AlignHCenter);
    // The key sits a little further below the line than the other parts are apart.
    m_keyHolder->setLayout(new QVBoxLayout);
    // Below the cap there is room for its lower edge.
    m_keyHolder->layout()->setContentsMargins(0, 6, 0, 4);
    texts->addWidget(m_keyHolder, 0, Qt::AlignHCenter);
    texts->addWidget(m_need, 0, Qt::AlignHCenter);
    m_texts->setGraphicsEffect(new QGraphicsOpacityEffect(m_texts));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The emblem's breathing room stands in for part of the spacing above the name.
    layout->setSpacing(18 - emblemRoom);
    layout->addStretch(1);
    layout->addWidget(m_emblem, 0, Qt::AlignHCenter);
    layout->addWidget(m_texts, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    showKey();
    connect(&viewState.state(), &AppState::settingsChanged, this, &WelcomeStep::showKey);
    connect(&viewState.state(), &AppState::keyboardAccessChanged, this, &WelcomeStep::showKey);
    m_reveal->setStartValue(0.0);
    m_reveal->setEndValue(1.0);
    m_reveal->setDuration(600);
    m_reveal->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_reveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setReveal(value.toReal()); });
    setReveal(0);
}

QString WelcomeStep::keyGlyph() const
{
    return m_key->keys().value(0);
}

QString WelcomeStep::keyNeed() const
{
    return m_need->text();
}

void WelcomeStep::entered()
{
    if (m_revealed) {
        return;
    }
    m_revealed = true;
    const bool animated = viewState().animates();
    m_emblem->breathe(animated);
    if (animated) {
        m_reveal->start();
    } else {
        setReveal(1);
    }
}

// The key follows the shortcut chosen in the settings, or the desktop's own trigger or shortcut: one cap,
// even for a pair of keys. Until the desktop hands it over, the line under it says what it still needs.
void WelcomeStep::showKey()
{
    const KeyboardAccess access = viewState().app().keyboardAccess();
    //: First-run guide: the welcome step's instruction
    m_line->setText(DictationKeyUse::toggles(access) ? LinuxWording::customShortcutWelcomeLine()
                                                     : tr("Hold the key. Speak. Let go."));
    const QString need = DictationKeyUse::need(access);
    m_need->setText(need);
    m_need->setVisible(!need.isEmpty());
    if (!need.isEmpty()) {
        // As tall as its lines: a centred part of the column gets its own size, not a height for its width.
        m_need->setFixedHeight(m_need->heightForWidth(needWidth));
    }
    const QString glyph = DictationKeyUse::key(viewState().state().settings().shortcut, access);
    if (m_key != nullptr && m_key->keys() == QStringList{glyph}) {
        return;
    }
    delete m_key;
    m_key = new KeyCapView({glyph}, 40, m_keyHolder);
    m_key->setObjectName(QStringLiteral("welcomeKey"));
    m_keyHolder->layout()->addWidget(m_key);
}

// The texts fade in while rising the last few points into place; the emblem only fades in.
void WelcomeStep::setReveal(qreal progress)
{
    m_emblem->opacity = progress;
    m_emblem->update();
    static_cast<QGraphicsOpacityEffect*>(m_texts->graphicsEffect())->setOpacity(progress);
    const int rise = static_cast<int>(std::lround(riseDistance * (1 - progress)));
    m_texts->setContentsMargins(0, rise, 0, 0);
}
