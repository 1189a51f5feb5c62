#pragma once

#include <QWidget>

class OnboardingSymbol;
class QLabel;

// The top of most steps: the step's symbol, its title in the theme font and an explanation that takes as
// many lines as it needs. Texts are shown as they are given.
class OnboardingStepHeader : public QWidget {
    Q_OBJECT
public:
    OnboardingStepHeader(const QString& symbol, const QString& title, const QString& explanation,
                         QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& title, const QString& explanation);

    QString title() const;
    QString explanation() const;
    QString symbol() const;

private:
    OnboardingSymbol* m_symbol;
    QLabel* m_title;
    QLabel* m_explanation;
};
