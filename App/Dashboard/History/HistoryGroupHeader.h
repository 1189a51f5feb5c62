#pragma once

#include <QAbstractButton>

// The heading of one application's dictations: a chevron that points down while the group is open, the
// application's name in capitals and the number of its items. Clicking anywhere on it folds or opens the
// group.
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

    QSize sizeHint() const override;
    // Every header's height, whatever its label.
    static int heightHint();
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_app;
    qsizetype m_count = 0;
    bool m_folded = false;
};
