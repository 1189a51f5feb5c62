#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// Sections of the settings window shown inside a step: a grouped form exactly `height` high on the surface
// colour, in a rounded outline, scrolling its sections when they are taller than that.
class EmbeddedSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit EmbeddedSettingsForm(int height, QWidget* parent = nullptr);

    // Adds a section (the form takes it) below the ones already there.
    void addSection(QWidget* section);
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_scroll;
    QVBoxLayout* m_sections;
};
