#pragma once

#include "Settings/LumoSpeechBackendChoice.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "Theme/KMTheme.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>

#include <optional>

// One engine offered on the engine page: its symbol, name and speed, and badges saying where it runs,
// whether it is an advanced integration and whether its API key or its model is there. Clicking anywhere on
// the card (the rounded corners included) chooses the engine. To a screen reader it is a radio button named
// by the engine, checked while chosen, described by its speed and badges. The page puts its cards in one
// RadioCardGroup for the keyboard.
class EngineCard : public QAbstractButton {
    Q_OBJECT
public:
    // present: a key is there that was not checked with its provider (loaded from the keyring, typed, or
    // from the environment); accepted, rejected: the provider's answer; notVerified: the check could not
    // tell. Only an accepted key gets a tick.
    enum class KeyStatus { notNeeded, present, accepted, notVerified, rejected, missing };

    struct Badge {
        QString text;
        KMAdaptiveColor tint;
    };

    // The status of a cloud engine's key: whether one is there, and what its provider said of it.
    static KeyStatus keyStatus(bool hasKey, std::optional<ApiKeyFields::Verdict> verdict);
    // The key's badge; none where no key is needed.
    static std::optional<Badge> keyBadge(KeyStatus status);

    explicit EngineCard(LumoSpeechBackendChoice backend, QWidget* parent = nullptr);

    LumoSpeechBackendChoice backend() const { return m_backend; }
    bool isSelected() const { return m_selected; }
    KeyStatus keyStatus() const { return m_keyStatus; }
    void setSelected(bool selected);
    void setKeyStatus(KeyStatus status);
    // The model the on-device engine runs is not on this computer: the engine cannot take a dictation yet.
    bool isModelMissing() const { return m_modelMissing; }
    void setModelMissing(bool missing);

    // The badges in the order they are drawn: where it runs, "Advanced" for the advanced tier, the key or
    // the missing model.
    QList<Badge> badges() const;
    static QString symbolName(LumoSpeechBackendChoice backend);

    // Where the badges are drawn on a card this wide: in a row, going on in the next row where the card
    // is too narrow for them all.
    QList<QRectF> badgeBoxes(int cardWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void describe();

    LumoSpeechBackendChoice m_backend;
    bool m_selected = false;
    KeyStatus m_keyStatus = KeyStatus::notNeeded;
    bool m_modelMissing = false;
};
