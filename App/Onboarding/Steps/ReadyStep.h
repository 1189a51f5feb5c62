#pragma once

#include "Onboarding/OnboardingStepPage.h"
#include "Settings/LumoAppSettings.h"

#include <QList>

class EmberIgnite;
class QLabel;
class QSequentialAnimationGroup;
class QVBoxLayout;
class RevealEffect;

// The guide's recap: an amber burst, "Lumo is forged." (unless the provider refused the engine's key, which
// it then says), and what was set up (the engine, the cleanup model,
// the dictation key) in three rows that rise into place one after the other each time the step is entered.
// It shows the stored settings, not the guide's draft, and changes nothing.
class ReadyStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit ReadyStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;
    void left() override;

    // The model that cleans up, as the recap names it: "Raw" for the Raw mode or when there is no model,
    // else the provider and the model as stored.
    static QString cleanupTitle(const LumoAppSettings& settings);

    // "Lumo is forged.", or "Almost forged." while the provider refuses the engine's key.
    QString headline() const;
    // The line under the headline: everything is connected, the key is saved but not checked yet, or the
    // provider rejected it.
    QString subline() const;
    // The texts of the three rows' contents (engine, cleanup, key), as shown now.
    QStringList recapTexts() const;
    bool showsFullyLocalPill() const;
    // Whether the pill and the rows have finished rising into place.
    bool isRevealed() const;

private:
    bool keyRefused() const;
    void showRecap();
    QWidget* recapRow(const QString& label, int index, QWidget* content);

    EmberIgnite* m_ignite;
    QLabel* m_headline;
    QLabel* m_subline;
    QWidget* m_pill = nullptr;
    RevealEffect* m_pillReveal = nullptr;
    QVBoxLayout* m_pillSlot;
    QVBoxLayout* m_recap;
    QList<RevealEffect*> m_rowReveals;
    QStringList m_recapTexts;
    QSequentialAnimationGroup* m_reveal = nullptr;
};
