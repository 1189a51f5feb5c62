#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The heading of one application's dictations: a chevron that points down while the group is open (it turns
// along the list's spring), the application's name in capitals and the number of its items. Clicking
// anywhere on it folds or opens the group; so do Space and Return when Tab has reached it, and Up and Down
// go to the entry above or below.
class HistoryGroupHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit HistoryGroupHeader(QString app, QWidget* parent = nullptr);

    QString app() const { return m_app; }
    void setState(qsizetype count, bool folded);
    qsizetype count() const { return m_count; }
    bool isFolded() const { return m_folded; }
    // What the header reads: "MAIL · 3".
    QString label() const;
    // The chevron's turn now: 0 pointing right (folded), 90 pointing down.
    qreal chevronAngle() const { return m_angle; }

    QSize sizeHint() const override;
    // Every header's height, whatever its label.
    static int heightHint();
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Up (-1) or Down (1) on the header.
    void stepRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_app;
    QVariantAnimation* m_turn;
    qreal m_angle = 90;
    qsizetype m_count = 0;
    bool m_folded = false;
};
