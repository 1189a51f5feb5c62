#pragma once

#include <QPixmap>
#include <QStackedWidget>

class QVariantAnimation;

// A stack of pages that changes page with a slide: the new page comes in from the trailing edge while it
// fades in, the old one leaves towards the leading edge while it fades out, the same way forwards and back.
// The slide is drawn over the stack from pictures of the two pages, so the live pages (and their own
// effects, like a glow) are never moved or made transparent; the new page is current from the first frame.
// With a duration of 0 the change is immediate.
class SlidingStackedWidget : public QStackedWidget {
    Q_OBJECT
public:
    explicit SlidingStackedWidget(QWidget* parent = nullptr);

    void slideTo(QWidget* page);
    void setDuration(int milliseconds);
    int duration() const { return m_duration; }
    bool isSliding() const;

private:
    class Curtain;

    Curtain* m_curtain;
    QVariantAnimation* m_animation;
    int m_duration = 350;
};
