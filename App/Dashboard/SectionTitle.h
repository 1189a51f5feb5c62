#pragma once

#include <QString>
#include <QWidget>

// The heading of a dashboard section: a teal symbol before the title in the theme's display font.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(QString title, QString symbol, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_symbol;
};
