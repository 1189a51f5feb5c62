#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

class DesktopColorScheme;
class QWidget;

enum class KMAppearance { light, dark };

// A colour with one value for the dark and one for the light appearance. Widgets resolve it against the
// appearance they draw in, so a change of appearance only needs a repaint.
class KMAdaptiveColor {
public:
    constexpr KMAdaptiveColor(quint32 dark, quint32 light, double darkAlpha = 1.0, double lightAlpha = 1.0)
        : m_dark(dark)
        , m_light(light)
        , m_darkAlpha(darkAlpha)
        , m_lightAlpha(lightAlpha)
    {
    }

    QColor resolved(KMAppearance appearance) const;
    QColor resolved(const QWidget* widget) const;

private:
    quint32 m_dark;
    quint32 m_light;
    double m_darkAlpha;
    double m_lightAlpha;
};

// Palette, fonts and appearance of every window.
class KMTheme {
public:
    KMTheme() = delete;

    static constexpr KMAdaptiveColor background{0x0A0A0F, 0xF5F7F9};
    static constexpr KMAdaptiveColor surface{0x121218, 0xFFFFFF};
    static constexpr KMAdaptiveColor surfaceHover{0x1A1A24, 0xE8F0F4};
    static constexpr KMAdaptiveColor petrol{0x0A1E27, 0x0A1E27};
    static constexpr KMAdaptiveColor textPrimary{0xF0F0F5, 0x0A1E27};
    static constexpr KMAdaptiveColor textMuted{0x9696A6, 0x5F6E76};
    // Teal and its lighter accent are also text colours: each appearance has a shade that stays readable
    // (4.5:1) on that appearance's surfaces.
    static constexpr KMAdaptiveColor teal{0x5B949E, 0x406E76};
    static constexpr KMAdaptiveColor tealLight{0x5A9AA5, 0x30606A};
    static constexpr KMAdaptiveColor cyan{0x7EC8D4, 0x7EC8D4};
    static constexpr KMAdaptiveColor ember{0xCA8A04, 0xCA8A04};
    static constexpr KMAdaptiveColor emberGlow{0xEAB308, 0xEAB308};
    // The glow's amber as a text colour ("Recommended"): the glow itself in the dark, a shade deep enough to
    // read at 4.5:1 in the light.
    static constexpr KMAdaptiveColor emberText{0xEAB308, 0x855500};
    static constexpr KMAdaptiveColor border{0x406E76, 0x406E76, 0.2, 0.25};
    static constexpr KMAdaptiveColor stateIdle = teal;
    static constexpr KMAdaptiveColor stateRecording = emberGlow;
    static constexpr KMAdaptiveColor stateForging = ember;
    static constexpr KMAdaptiveColor stateError{0xE8A33D, 0x935700};
    // The desktop's usual green and orange for "ready" and "needs attention" in the settings.
    static constexpr KMAdaptiveColor systemGreen{0x30D158, 0x1A732F};
    static constexpr KMAdaptiveColor systemOrange{0xFF9F0A, 0xC93400};
    // The ring around the control that has the keyboard focus, drawn on a ground of the window's colours:
    // it stands out from every one of them at 3:1 or better in both appearances.
    static constexpr KMAdaptiveColor focusRing = teal;

    // The contrast ratio of two opaque colours, 1 to 21, as the web's accessibility guidelines define it.
    static double contrastRatio(const QColor& one, const QColor& other);
    // The colour of a text on a filled control: white where it reads at 4.5:1 or better, else the dark
    // petrol.
    static QColor inkOn(const QColor& fill);
    // `tint` at `opacity` over `ground`, as one opaque colour.
    static QColor blended(const QColor& tint, qreal opacity, const QColor& ground);

    // Sizes are the design's logical pixels: Qt's point sizes would draw every text a third larger. Each is
    // drawn at `textScale()` times its design size, except on a surface whose own size is fixed by the design
    // (the recording HUD's card), where a larger text would be cut off.
    enum class Sizing { followsDesktop, fixed };
    static QFont font(qreal size, QFont::Weight weight, Sizing sizing = Sizing::followsDesktop);
    static QFont systemFont(qreal size, QFont::Weight weight, Sizing sizing = Sizing::followsDesktop);
    static QFont monospacedDigitFont(qreal size, QFont::Weight weight,
                                     Sizing sizing = Sizing::followsDesktop);

    // The appearance a widget draws in: dark when its window colour is dark.
    static KMAppearance appearance(const QWidget* widget);
    static QPalette palette(KMAppearance appearance);
    // Gives the whole application the appearance: the palette every window reads, and the widgets Lumo does
    // not draw itself (push buttons, combo boxes, spin boxes, scroll bars, tooltips, message boxes) drawn in
    // the theme's colours at the size of Lumo's own text.
    static void apply(KMAppearance appearance);
    // Applies the desktop's colour scheme now and again whenever it changes.
    static void followColorScheme(const DesktopColorScheme& scheme);

    // How much larger than the design Lumo's texts are drawn: the desktop's font size over the design's body
    // size, so the body text is the desktop's size, captions stay smaller and titles larger. 1 when the
    // desktop names no font of its own.
    static qreal textScale();
    // The size, in logical pixels, a design size is drawn at.
    static int scaledTextSize(qreal size, Sizing sizing = Sizing::followsDesktop);

    static bool familiesIncludeJost(const QStringList& families);

private:
    static bool jostIsAvailable();
    static qreal desktopTextScale();
};
