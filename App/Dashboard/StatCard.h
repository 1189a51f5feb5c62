#pragma once

#include "Theme/KMCard.h"

#include <QString>

// One figure of the statistics row: a small symbol and label over the value, which shrinks (down to 0.6 of
// its size) rather than being cut when the card is narrow.
class StatCard : public KMCard {
    Q_OBJECT
public:
    StatCard(QString label, QString symbol, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const;
    void setValue(const QString& value);

private:
    QString m_label;
};
