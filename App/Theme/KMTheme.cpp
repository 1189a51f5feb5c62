#include "Theme/KMTheme.h"

#include "Theme/KMStyle.h"

#include "Platform/DesktopColorScheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor rgb(quint32 value, double alpha)
{
    QColor color = QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    color.setAlphaF(float(alpha));
    return color;
}

// The size, in pixels, of the body text of Lumo's own widgets; native controls take it too, so a button
// drawn by the style sits beside a themed one at the same scale.
constexpr qreal bodyTextSize = 13;

// What Qt reports as the general font when no platform theme names one: its generic Unix theme's "Sans Serif"
// at 9 pt (so on X11 without a desktop's theme, under GNOME without a GTK theme plugin, and offscreen). It is
// no choice of the desktop's, and following it would draw every text smaller than designed.
bool isQtFallbackFont(const QFont& font)
{
    return font.family() == QLatin1String("Sans Serif") && font.pixelSize() <= 0 &&
           qFuzzyCompare(font.pointSizeF(), 9.0);
}

qreal logicalPixels(const QFont& font)
{
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    // A font scale the desktop sets through its DPI (Xft.dpi, QT_FONT_DPI) reaches Qt as a device pixel ratio
    // that scales logical pixels as well, so the logical DPI is what turns points into them.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return font.pointSizeF() * dpi / 72;
}

void applyScheme(const DesktopColorScheme& scheme)
{
    KMTheme::apply(scheme.prefersDark() ? KMAppearance::dark : KMAppearance::light);
}

} // namespace

QColor KMAdaptiveColor::resolved(KMAppearance appearance) const
{
    return appearance == KMAppearance::dark ? rgb(m_dark, m_darkAlpha) : rgb(m_light, m_lightAlpha);
}

QColor KMAdaptiveColor::resolved(const QWidget* widget) const
{
    return resolved(KMTheme::appearance(widget));
}

double KMTheme::contrastRatio(const QColor& one, const QColor& other)
{
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor KMTheme::inkOn(const QColor& fill)
{
    const QColor white(Qt::white);
    return contrastRatio(white, fill) >= 4.5 ? white : petrol.resolved(KMAppearance::dark);
}

QColor KMTheme::blended(const QColor& tint, qreal opacity, const QColor& ground)
{
    const auto mix = [opacity](float top, float bottom) {
        return float(top * opacity + bottom * (1 - opacity));
    };
    return QColor::fromRgbF(mix(tint.redF(), ground.redF()), mix(tint.greenF(), ground.greenF()),
                            mix(tint.blueF(), ground.blueF()));
}

bool KMTheme::familiesIncludeJost(const QStringList& families)
{
    return families.contains(QStringLiteral("Jost"), Qt::CaseSensitive);
}

bool KMTheme::jostIsAvailable()
{
    // Read once per process: a font installed while Lumo runs is picked up at the next launch.
    static const bool available = familiesIncludeJost(QFontDatabase::families());
    return available;
}

qreal KMTheme::desktopTextScale()
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (isQtFallbackFont(desktop) || logicalPixels(desktop) <= 0) {
        return 1;
    }
    return logicalPixels(desktop) / bodyTextSize;
}

qreal KMTheme::textScale()
{
    // Read once per process, like the fonts: every widget sizes its text when it is built, so a new desktop
    // font reaches Lumo at its next launch.
    static const qreal scale = desktopTextScale();
    return scale;
}

int KMTheme::scaledTextSize(qreal size, Sizing sizing)
{
    return qMax(1, qRound(sizing == Sizing::fixed ? size : size * textScale()));
}

QFont KMTheme::font(qreal size, QFont::Weight weight, Sizing sizing)
{
    if (!jostIsAvailable()) {
        return systemFont(size, weight, sizing);
    }
    QFont font(QStringLiteral("Jost"));
    font.setPixelSize(scaledTextSize(size, sizing));
    font.setWeight(weight);
    return font;
}

QFont KMTheme::systemFont(qreal size, QFont::Weight weight, Sizing sizing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(scaledTextSize(size, sizing));
    font.setWeight(weight);
    return font;
}

QFont KMTheme::monospacedDigitFont(qreal size, QFont::Weight weight, Sizing sizing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(scaledTextSize(size, sizing));
    font.setWeight(weight);
    return font;
}

KMAppearance KMTheme::appearance(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? KMAppearance::dark : KMAppearance::light;
}

QPalette KMTheme::palette(KMAppearance appearance)
{
    const QColor window = background.resolved(appearance);
    const QColor base = surface.resolved(appearance);
    const QColor text = textPrimary.resolved(appearance);
    const QColor muted = textMuted.resolved(appearance);
    QPalette palette(text, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, surfaceHover.resolved(appearance));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Highlight, cyan.resolved(appearance));
    palette.setColor(QPalette::HighlightedText, petrol.resolved(appearance));
    palette.setColor(QPalette::Link, teal.resolved(appearance));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    // Native controls sit on the window colour: their face is the hover surface, their outline the border
    // teal, so a button is told from its window in both appearances.
    const QColor face = surfaceHover.resolved(appearance);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, face.lighter(115));
    palette.setColor(QPalette::Midlight, face);
    palette.setColor(QPalette::Mid, teal.resolved(appearance));
    palette.setColor(QPalette::Dark, teal.resolved(appearance).darker(130));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
    return palette;
}

void KMTheme::apply(KMAppearance appearance)
{
    // Fusion draws every control from the palette alone; a platform style would take its own colours and
    // font and leave native controls half-themed beside Lumo's.
    if (auto* style = qobject_cast<KMStyle*>(QApplication::style())) {
        style->setAppearance(appearance);
    } else {
        QApplication::setStyle(new KMStyle(appearance));
    }
    QApplication::setFont(systemFont(bodyTextSize, QFont::Normal));
    // The palette is the style's: an empty one set on the application has it take the style's again, so that
    // every widget shares the application's palette (see KMStyle), and every window follows. No application
    // style sheet: with one, widgets keep the palette they were polished with and a later change of
    // appearance would not reach them.
    QApplication::setPalette(QPalette());
}

void KMTheme::followColorScheme(const DesktopColorScheme& scheme)
{
    applyScheme(scheme);
    QObject::connect(&scheme, &DesktopColorScheme::changed, &scheme, [&scheme] { applyScheme(scheme); });
}
