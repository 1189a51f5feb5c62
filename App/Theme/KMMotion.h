#pragma once

#include <QObject>

class DesktopMotionPreference;
class QAbstractAnimation;

// Whether Lumo's windows move: the slides, springs, fades and breathing glows. When the desktop asks for
// reduced motion, a transition lands at once and nothing breathes; what moves because it shows something
// (the microphone's level, a spinner while the text is made) keeps moving.
class KMMotion : public QObject {
    Q_OBJECT
public:
    static KMMotion& instance();

    bool isReduced() const { return m_reduced; }
    void setReduced(bool reduced);
    // `milliseconds`, or 0 while motion is reduced: a transition of that length.
    static int duration(int milliseconds);
    // Starts `animation`, or while motion is reduced puts it at its end at once (its values are set as if it
    // had run; one that loops for ever is left alone).
    static void run(QAbstractAnimation* animation);

    // Follows the desktop's preference now and whenever it changes.
    static void follow(const DesktopMotionPreference& preference);

Q_SIGNALS:
    void changed();

private:
    KMMotion() = default;

    bool m_reduced = false;
};
