#pragma once

#include "Theme/KMTheme.h"

#include <QWidget>

class QVariantAnimation;

// The dashboard's status at a glance: a tinted disc with the state's symbol, glowing while a dictation
// records. The state colour follows the one rule of every window (recording, else transcribing, else idle);
// a new symbol fades in over the old one.
class StatusOrb : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 54;

    explicit StatusOrb(QWidget* parent = nullptr);

    static KMAdaptiveColor tintFor(bool recording, bool transcribing);
    static QString symbolFor(bool recording, bool transcribing);

    void setState(bool recording, bool transcribing);
    QColor tint() const;
    QString symbol() const { return m_symbol; }
    bool glows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KMAdaptiveColor m_tint;
    QString m_symbol;
    QString m_previousSymbol;
    QVariantAnimation* m_swap;
};
