#include "Onboarding/OnboardingStepHeader.h"

#include "Onboarding/OnboardingSymbol.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/KMTheme.h"

#include <QVBoxLayout>

OnboardingStepHeader::OnboardingStepHeader(const QString& symbol, const QString& title,
                                           const QString& explanation, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new OnboardingSymbol(symbol, 26, KMTheme::tealLight, this))
    , m_title(new TintedLabel(title, KMTheme::textPrimary, KMTheme::font(24, QFont::DemiBold), this))
    , m_explanation(
          new TintedLabel(explanation, KMTheme::textMuted, KMTheme::systemFont(13, QFont::Normal), this))
{
    setObjectName(QStringLiteral("stepHeader"));
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_explanation->setObjectName(QStringLiteral("stepExplanation"));
    m_title->setTextFormat(Qt::PlainText);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_symbol);
    layout->addWidget(m_title);
    layout->addWidget(m_explanation);
}

void OnboardingStepHeader::setContent(const QString& symbol, const QString& title, const QString& explanation)
{
    m_symbol->setSymbol(symbol);
    m_title->setText(title);
    m_explanation->setText(explanation);
}

QString OnboardingStepHeader::title() const
{
    return m_title->text();
}

QString OnboardingStepHeader::explanation() const
{
    return m_explanation->text();
}

QString OnboardingStepHeader::symbol() const
{
    return m_symbol->symbol();
}
