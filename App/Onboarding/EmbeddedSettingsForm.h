#pragma once

#include <QWidget>

class QScrollArea;

// Sections of the settings window shown inside the guide: a grouped form of a fixed height on the theme's
// surface, in a rounded outline, that scrolls its sections when they are taller.
class EmbeddedSettingsForm : public QWidget {
    Q_OBJECT
public:
    EmbeddedSettingsForm(int height, QWidget* content, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_scroll;
};
