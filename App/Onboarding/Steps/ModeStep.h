#pragma once

#include "Onboarding/OnboardingStepPage.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>

class OnboardingChoiceCard;

// The guide's mode step: the five built-in modes as cards, one recommended for the chosen engine, Raw marked
// as working offline, and the chosen card unfolding what its mode does to a Danish sentence. Choosing a card
// stores the mode at once (the user's own modes are not offered here). It never holds the guide up. The
// cards are one choice for the keyboard: one Tab stop, the arrows choose among them.
class ModeStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit ModeStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    // The built-in modes in the order the cards show them.
    static QList<QUuid> builtInModeOrder();
    // The cards' own texts and symbols; they do not come from the stored modes.
    static QString modeTitle(const QUuid& modeID);
    static QString modeSubtitle(const QUuid& modeID);
    static QString modeSymbol(const QUuid& modeID);
    // What the mode makes of a spoken sentence (before, after); Raw and Ask AI have none.
    static std::optional<std::pair<QString, QString>> modeExample(const QUuid& modeID);
    // Clean text where a cloud engine brings its provider's model along or a local Ollama answers;
    // otherwise Raw, which needs no model at all.
    static QUuid recommendedModeID(LumoSpeechBackendChoice engine, std::optional<bool> ollamaReachable);

    OnboardingChoiceCard* row(const QUuid& modeID) const { return m_rows.value(modeID); }
    // Makes the mode the chosen one and stores it in the settings (also when it already was).
    void selectMode(const QUuid& modeID);

private:
    void showChoice();

    QHash<QUuid, OnboardingChoiceCard*> m_rows;
};
