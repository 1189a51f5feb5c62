#pragma once

#include <QAbstractButton>
#include <QPointer>

class CardBadge;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class OnboardingSymbol;

// One dictation mode offered by the guide: its symbol, title and one line about it, badges saying it is
// recommended or works offline, and, while it is chosen, what it does to a sentence unfolded underneath.
// Clicking anywhere on the card chooses it.
class ModeRow : public QAbstractButton {
    Q_OBJECT
public:
    ModeRow(const QString& title, const QString& subtitle, const QString& symbolName, bool isOffline,
            QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    bool isRecommended() const { return m_recommended; }
    bool isOffline() const { return m_offline; }
    void setSelected(bool selected);
    void setRecommended(bool recommended);
    // Shown under the card's top row, indented past the symbol; null takes no room. The row owns it.
    void setExpandedContent(QWidget* content);
    QWidget* expandedContent() const { return m_expanded; }
    // The badges in the order they are shown.
    QStringList badgeTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void showBadges();

    bool m_selected = false;
    bool m_recommended = false;
    bool m_offline;
    OnboardingSymbol* m_symbol;
    OnboardingSymbol* m_checkmark;
    QHBoxLayout* m_titleRow;
    CardBadge* m_recommendedBadge;
    CardBadge* m_offlineBadge;
    QVBoxLayout* m_expandedSlot;
    QPointer<QWidget> m_expanded;
};
