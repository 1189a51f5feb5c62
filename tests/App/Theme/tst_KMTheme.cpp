// Qt's own hook for tests of its pixmap cache: how much it holds.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include "Dashboard/ModeChip.h"
#include "TestWait.h"
#include "Theme/CardBadge.h"
#include "Theme/DestructiveButton.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMCard.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyCapView.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Theme/StatusPill.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor& one, const QColor& other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class KMThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A label asked about a few widths in turn keeps each width's lines, and lays its text out anew when the
    // text, the number of lines or the font changes.
    void aClampedLabelsKeptLinesFollowItsText()
    {
        const QString first = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(6);
        const QString second = QStringLiteral("Pack my box.");
        LineClampLabel label(KMTheme::systemFont(12.5, QFont::Normal), 3);
        label.setText(first);
        for (const int width : {320, 100, 700, 320, 100}) {
            QCOMPARE(label.linesAt(width), LineClampLabel::clampedLines(first, label.font(), 3, width));
        }
        QCOMPARE(label.sizeHint().width(), 320);

        label.setText(second);
        for (const int width : {320, 100, 700}) {
            QCOMPARE(label.linesAt(width), LineClampLabel::clampedLines(second, label.font(), 3, width));
        }
        const int secondWidth =
            qMax(40, int(std::ceil(LineClampLabel::advanceUpTo(second, label.font(), 320))));
        QVERIFY(secondWidth < 320);
        QCOMPARE(label.sizeHint().width(), secondWidth);

        label.setMaximumLines(1);
        QCOMPARE(label.linesAt(40), LineClampLabel::clampedLines(second, label.font(), 1, 40));
        QFont larger = label.font();
        larger.setPixelSize(2 * larger.pixelSize());
        label.setFont(larger);
        QCOMPARE(label.linesAt(40), LineClampLabel::clampedLines(second, label.font(), 1, 40));
        QCOMPARE(label.sizeHint().width(),
                 qMax(40, int(std::ceil(LineClampLabel::advanceUpTo(second, label.font(), 320)))));

        // Short lines of their own ask for their own width, not the whole preferred one.
        const QString paragraphs = QStringLiteral("Pack my box.\nWith five.");
        label.setMaximumLines(3);
        label.setText(paragraphs);
        QCOMPARE(label.linesAt(320).size(), 2);
        QCOMPARE(label.sizeHint().width(),
                 qMax(40, int(std::ceil(LineClampLabel::advanceUpTo(paragraphs, label.font(), 320)))));
    }

    // A label keeps the lines it drew: whatever changes what it shows draws it as a label made with the
    // change from the start would.
    void aClampedLabelDrawsWhatItShowsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("number of lines") << QStringLiteral("lines");
        QTest::newRow("font") << QStringLiteral("font");
        QTest::newRow("width") << QStringLiteral("width");
        QTest::newRow("right to left") << QStringLiteral("direction");
    }

    void aClampedLabelDrawsWhatItShowsNow()
    {
        QFETCH(QString, change);
        const QString first = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(4);
        const QString second = QStringLiteral("Pack my box with five dozen liquor jugs.");
        QFont larger = KMTheme::systemFont(12.5, QFont::Normal);
        larger.setPixelSize(2 * larger.pixelSize());
        const auto make = [&](bool changed) {
            auto label = std::make_unique<LineClampLabel>(KMTheme::systemFont(12.5, QFont::Normal), 3);
            label->setText(changed && change == u"text" ? second : first);
            label->setMaximumLines(changed && change == u"lines" ? 1 : 3);
            if (changed && change == u"font") {
                label->setFont(larger);
            }
            label->setLayoutDirection(changed && change == u"direction" ? Qt::RightToLeft : Qt::LeftToRight);
            label->resize(changed && change == u"width" ? 180 : 300, 120);
            return label;
        };
        const std::unique_ptr<LineClampLabel> label = make(false);
        const QImage before = label->grab().toImage();
        if (change == u"text") {
            label->setText(second);
        } else if (change == u"lines") {
            label->setMaximumLines(1);
        } else if (change == u"font") {
            label->setFont(larger);
        } else if (change == u"width") {
            label->resize(180, 120);
        } else {
            label->setLayoutDirection(Qt::RightToLeft);
        }
        const QImage after = label->grab().toImage();
        QVERIFY(after != before);
        QCOMPARE(after, make(true)->grab().toImage());
    }

    void coloursFollowTheAppearance_data()
    {
        QTest::addColumn<KMAdaptiveColor>("colour");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        QTest::newRow("background") << KMTheme::background << QColor(0x0A, 0x0A, 0x0F)
                                    << QColor(0xF5, 0xF7, 0xF9);
        QTest::newRow("surface") << KMTheme::surface << QColor(0x12, 0x12, 0x18) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("text primary")
            << KMTheme::textPrimary << QColor(0xF0, 0xF0, 0xF5) << QColor(0x0A, 0x1E, 0x27);
        QTest::newRow("petrol is fixed")
            << KMTheme::petrol << QColor(0x0A, 0x1E, 0x27) << QColor(0x0A, 0x1E, 0x27);
        QTest::newRow("state recording is ember glow")
            << KMTheme::stateRecording << QColor(0xEA, 0xB3, 0x08) << QColor(0xEA, 0xB3, 0x08);
        QTest::newRow("state error") << KMTheme::stateError << QColor(0xE8, 0xA3, 0x3D)
                                     << QColor(0x93, 0x57, 0x00);
        QTest::newRow("teal is lighter on dark surfaces")
            << KMTheme::teal << QColor(0x5B, 0x94, 0x9E) << QColor(0x40, 0x6E, 0x76);
        QColor darkBorder(0x40, 0x6E, 0x76);
        darkBorder.setAlphaF(0.2f);
        QColor lightBorder(0x40, 0x6E, 0x76);
        lightBorder.setAlphaF(0.25f);
        QTest::newRow("border differs in opacity") << KMTheme::border << darkBorder << lightBorder;
    }

    void coloursFollowTheAppearance()
    {
        QFETCH(KMAdaptiveColor, colour);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        QCOMPARE(colour.resolved(KMAppearance::dark), dark);
        QCOMPARE(colour.resolved(KMAppearance::light), light);
    }

    // Every colour the windows draw text in, on every ground they draw it on, reads at 4.5:1 or better in
    // both appearances. A ground may be tinted: a badge's or pill's faint fill of its own text colour (a
    // badge lays the surface under its fill, whatever card it sits on), a selected row's teal.
    void textIsReadableInBothAppearances_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<KMAdaptiveColor>("text");
        QTest::addColumn<KMAdaptiveColor>("ground");
        QTest::addColumn<KMAdaptiveColor>("tint");
        QTest::addColumn<double>("tintOpacity");
        struct Ground {
            const char* name;
            KMAdaptiveColor colour;
        };
        const Ground grounds[] = {{"background", KMTheme::background},
                                  {"surface", KMTheme::surface},
                                  {"hovered surface", KMTheme::surfaceHover}};
        struct Text {
            const char* name;
            KMAdaptiveColor colour;
            bool onBadges;
        };
        const Text texts[] = {{"primary", KMTheme::textPrimary, false},
                              {"muted", KMTheme::textMuted, true},
                              {"teal", KMTheme::teal, true},
                              {"teal light", KMTheme::tealLight, true},
                              {"green", KMTheme::systemGreen, true},
                              {"orange", KMTheme::systemOrange, true},
                              {"ember", KMTheme::emberText, true},
                              {"error", KMTheme::stateError, false}};
        for (const KMAppearance appearance : {KMAppearance::dark, KMAppearance::light}) {
            const char* shade = appearance == KMAppearance::dark ? "dark" : "light";
            for (const Text& text : texts) {
                for (const Ground& ground : grounds) {
                    QTest::addRow("%s: %s on %s", shade, text.name, ground.name)
                        << appearance << text.colour << ground.colour << text.colour << 0.0;
                }
                if (text.onBadges) {
                    QTest::addRow("%s: %s badge", shade, text.name)
                        << appearance << text.colour << KMTheme::surface << text.colour
                        << CardBadge::fillOpacity;
                }
            }
            for (const Text& pill : {texts[2], texts[4], texts[7]}) {
                QTest::addRow("%s: %s pill", shade, pill.name)
                    << appearance << pill.colour << KMTheme::surface << pill.colour << 0.12;
            }
            QTest::addRow("%s: selected settings page", shade)
                << appearance << KMTheme::tealLight << KMTheme::background << KMTheme::teal << 0.22;
            QTest::addRow("%s: selected text", shade)
                << appearance << KMTheme::petrol << KMTheme::cyan << KMTheme::cyan << 0.0;
        }
    }

    void textIsReadableInBothAppearances()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(KMAdaptiveColor, text);
        QFETCH(KMAdaptiveColor, ground);
        QFETCH(KMAdaptiveColor, tint);
        QFETCH(double, tintOpacity);
        const QColor shown =
            KMTheme::blended(tint.resolved(appearance), tintOpacity, ground.resolved(appearance));
        const double ratio = contrastRatio(text.resolved(appearance), shown);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(text.resolved(appearance).name(), shown.name())
                                              .arg(ratio, 0, 'f', 2)));
    }

    // A badge is drawn as the contrast test measures it, also on a chosen card's tinted ground: its capsule
    // is the tint's faint fill over the surface, and its text is the tint.
    void badgesCarryTheirOwnGround_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        for (const KMAppearance appearance : {KMAppearance::dark, KMAppearance::light}) {
            QTest::addRow(appearance == KMAppearance::dark ? "dark" : "light") << appearance;
        }
    }

    void badgesCarryTheirOwnGround()
    {
        QFETCH(KMAppearance, appearance);
        QWidget card;
        card.setPalette(KMTheme::palette(appearance));
        card.setAutoFillBackground(true);
        QPalette chosen = card.palette();
        chosen.setColor(QPalette::Window, KMTheme::blended(KMTheme::teal.resolved(appearance), 0.12,
                                                           KMTheme::background.resolved(appearance)));
        card.setPalette(chosen);
        auto* badge = new CardBadge(QStringLiteral("Recommended"), KMTheme::emberText, &card);
        badge->move(10, 10);
        card.resize(200, 60);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card, TestWait::limitMs()));
        const QImage picture = card.grab().toImage();
        const QColor ink = KMTheme::emberText.resolved(appearance);
        const QColor fill =
            KMTheme::blended(ink, CardBadge::fillOpacity, KMTheme::surface.resolved(appearance));
        // The middle of the capsule's left padding, clear of the text and the rounded ends' edges.
        const QPoint padding = badge->geometry().topLeft() + QPoint(4, badge->height() / 2);
        QCOMPARE(picture.pixelColor(padding).name(), fill.name());
        bool inked = false;
        for (int y = badge->y(); y <= badge->geometry().bottom() && !inked; ++y) {
            for (int x = badge->x(); x <= badge->geometry().right() && !inked; ++x) {
                inked = picture.pixelColor(x, y).rgb() == ink.rgb();
            }
        }
        QVERIFY(inked);
    }

    // The main buttons' titles on their fill, as drawn at rest, under the pointer and pressed, in the tints
    // the windows give them: large enough only for the 3:1 of large text they are not, so 4.5:1.
    void buttonTitlesAreReadable_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<KMAdaptiveColor>("tint");
        QTest::addColumn<int>("state");
        const std::pair<const char*, KMAdaptiveColor> tints[] = {
            {"ember", KMTheme::ember}, {"teal", KMTheme::teal}, {"teal light", KMTheme::tealLight}};
        for (const KMAppearance appearance : {KMAppearance::dark, KMAppearance::light}) {
            const char* shade = appearance == KMAppearance::dark ? "dark" : "light";
            for (const auto& [name, tint] : tints) {
                for (const auto& [state, label] : {std::pair{0, "at rest"}, {1, "hovered"}, {2, "pressed"}}) {
                    QTest::addRow("%s: %s %s", shade, name, label) << appearance << tint << state;
                }
            }
        }
    }

    void buttonTitlesAreReadable()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(KMAdaptiveColor, tint);
        QFETCH(int, state);
        QWidget window;
        window.setPalette(KMTheme::palette(appearance));
        window.setAttribute(Qt::WA_Hover);
        auto* button = new ProminentButton(&window);
        button->setText(QStringLiteral("Continue"));
        button->setTint(tint);
        window.resize(200, 60);
        button->setGeometry(10, 10, 120, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWait::limitMs()));
        if (state == 1) {
            QTest::mouseMove(button, button->rect().center());
            QTRY_VERIFY(button->underMouse());
        }
        button->setDown(state == 2);
        const QColor fill = button->fill();
        QCOMPARE(fill.rgb() == tint.resolved(appearance).rgb(), state == 0 && !button->underMouse());
        const double ratio = contrastRatio(button->ink(), fill);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(button->ink().name(), fill.name())
                                              .arg(ratio, 0, 'f', 2)));
        // What is drawn is what was measured: the title's pixels carry the ink.
        const QImage picture = button->grab().toImage();
        bool inked = false;
        for (int y = 0; y < picture.height() && !inked; ++y) {
            for (int x = 0; x < picture.width() && !inked; ++x) {
                inked = picture.pixelColor(x, y).rgb() == button->ink().rgb();
            }
        }
        QVERIFY(inked);
    }

    // A dashboard mode chip's title on its capsule, in every state the chip is drawn in: chosen or not, ready
    // or waiting for its setup, under the pointer or not. A chip waiting for its setup steps back behind the
    // others, but its title is a control's text all the same: 4.5:1.
    void modeChipTitlesAreReadable_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("hovered");
        for (const KMAppearance appearance : {KMAppearance::dark, KMAppearance::light}) {
            for (const bool chosen : {true, false}) {
                for (const bool ready : {true, false}) {
                    for (const bool hovered : {false, true}) {
                        QTest::addRow("%s: %s, %s%s", appearance == KMAppearance::dark ? "dark" : "light",
                                      chosen ? "chosen" : "not chosen", ready ? "ready" : "needs setup",
                                      hovered ? ", hovered" : "")
                            << appearance << chosen << ready << hovered;
                    }
                }
            }
        }
    }

    void modeChipTitlesAreReadable()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(bool, chosen);
        QFETCH(bool, ready);
        QFETCH(bool, hovered);
        // The chip on the window's background, as the dashboard shows it.
        QWidget window;
        window.setPalette(KMTheme::palette(appearance));
        window.setAutoFillBackground(true);
        auto* chip = new ModeChip({DictationMode::builtInModes().at(1), chosen, ready}, 2, true, &window);
        chip->setGeometry(QRect(QPoint(10, 10), chip->sizeHint()));
        window.resize(chip->width() + 20, chip->height() + 20);
        // Clear of the pointer, wherever the row before left it.
        window.move(QCursor::pos() + QPoint(40, 40));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWait::limitMs()));
        if (hovered) {
            QTest::mouseMove(chip, chip->rect().center());
        }
        QTRY_COMPARE(chip->underMouse(), hovered);

        // Measured in the picture the chip draws: its capsule in the padding before the symbols, and the
        // strongest ink of its title (the chip's right half, inside the padding) on it.
        const QImage picture = window.grab().toImage();
        const QColor fill = picture.pixelColor(chip->geometry().topLeft() + QPoint(6, chip->height() / 2));
        const QRect title(chip->x() + chip->width() / 2, chip->y() + 7, chip->width() / 2 - 11,
                          chip->height() - 14);
        QColor ink = fill;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x) {
                if (contrastRatio(picture.pixelColor(x, y), fill) > contrastRatio(ink, fill)) {
                    ink = picture.pixelColor(x, y);
                }
            }
        }
        const double ratio = contrastRatio(ink, fill);
        QVERIFY2(
            ratio >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), fill.name()).arg(ratio, 0, 'f', 2)));
    }

    // The ring around the focused control stands out from every ground it is drawn on, as anything that is
    // not text must: 3:1.
    void focusRingsStandOut_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<QColor>("ground");
        for (const KMAppearance appearance : {KMAppearance::dark, KMAppearance::light}) {
            const QColor teal = KMTheme::teal.resolved(appearance);
            const QColor background = KMTheme::background.resolved(appearance);
            const QColor surface = KMTheme::surface.resolved(appearance);
            const std::pair<const char*, QColor> grounds[] = {
                {"background", background},
                {"surface", surface},
                {"hovered surface", KMTheme::surfaceHover.resolved(appearance)},
                {"chosen card in the guide", KMTheme::blended(teal, 0.12, background)},
                {"chosen card in the settings", KMTheme::blended(teal, 0.12, surface)}};
            for (const auto& [name, ground] : grounds) {
                QTest::addRow("%s: on %s", appearance == KMAppearance::dark ? "dark" : "light", name)
                    << appearance << ground;
            }
        }
    }

    void focusRingsStandOut()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(QColor, ground);
        const double ratio = contrastRatio(KMTheme::focusRing.resolved(appearance), ground);
        QVERIFY2(ratio >= 3, qPrintable(QString::number(ratio, 'f', 2)));
    }

    void widgetsResolveAgainstTheirPalette()
    {
        QWidget dark;
        dark.setPalette(KMTheme::palette(KMAppearance::dark));
        QLabel child(&dark);
        QCOMPARE(KMTheme::appearance(&child), KMAppearance::dark);
        QCOMPARE(KMTheme::surface.resolved(&child), QColor(0x12, 0x12, 0x18));

        QWidget light;
        light.setPalette(KMTheme::palette(KMAppearance::light));
        QCOMPARE(KMTheme::appearance(&light), KMAppearance::light);
        // A palette that is neither of ours counts as light unless its window colour is dark.
        QWidget grey;
        QPalette greyPalette;
        greyPalette.setColor(QPalette::Window, QColor(0x90, 0x90, 0x90));
        grey.setPalette(greyPalette);
        QCOMPARE(KMTheme::appearance(&grey), KMAppearance::light);
    }

    void jostCountsOnlyWithItsExactName_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<bool>("available");
        QTest::newRow("exact") << QStringList{"DejaVu Sans", "Jost"} << true;
        QTest::newRow("other case") << QStringList{"jost", "JOST"} << false;
        QTest::newRow("longer name") << QStringList{"Jost*"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }

    void jostCountsOnlyWithItsExactName()
    {
        QFETCH(QStringList, families);
        QFETCH(bool, available);
        QCOMPARE(KMTheme::familiesIncludeJost(families), available);
    }

    void displayFontUsesPixelSizes()
    {
        const QFont font = KMTheme::font(13, QFont::DemiBold);
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(font.weight(), QFont::DemiBold);
        // Jost is not installed on the test machine: the system font stands in.
        QCOMPARE(font.family(), KMTheme::systemFont(13, QFont::DemiBold).family());
    }

    void keyCapsAreJoinedByPlusSigns_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("pluses");
        QTest::newRow("no keys") << QStringList{} << 0;
        QTest::newRow("one key") << QStringList{"A"} << 0;
        QTest::newRow("three keys") << QStringList{"Super", "Alt", "K"} << 2;
    }

    void keyCapsAreJoinedByPlusSigns()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, pluses);
        KeyCapView view(keys, 24);
        QCOMPARE(view.capRects().size(), keys.size());
        QCOMPARE(view.plusRects().size(), pluses);
        if (keys.isEmpty()) {
            QCOMPARE(view.sizeHint(), QSize(0, 0));
        }
    }

    void keyCapPaddingDependsOnTextLength()
    {
        KeyCapView view({QStringLiteral("Fn"), QStringLiteral("Alt")}, 24);
        const QList<QRectF> caps = view.capRects();
        QCOMPARE(caps.at(0).width(), 24.0);
        QFontMetricsF metrics(KMTheme::systemFont(0.44 * 24, QFont::DemiBold));
        QCOMPARE(caps.at(1).width(), qMax(24.0, metrics.horizontalAdvance(QStringLiteral("Alt"))) + 20);
        QCOMPARE(caps.at(0).height(), 24.0);
    }

    void statusPillShowsDotOrSymbol()
    {
        StatusPill dot(QStringLiteral("Ready"), KMTheme::systemGreen);
        QVERIFY(dot.showsDot());
        StatusPill symbol(QStringLiteral("Ready"), KMTheme::systemGreen, QStringLiteral("laptopcomputer"));
        QVERIFY(!symbol.showsDot());
        // The 9-point symbol takes the place of the 6-point dot.
        QCOMPARE(symbol.sizeHint().width() - dot.sizeHint().width(), 3);
    }

    void cardPadsItsContent()
    {
        auto* label = new QLabel(QStringLiteral("Inside"));
        KMCard card(16, label);
        card.resize(300, 100);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card, TestWait::limitMs()));
        QCOMPARE(label->geometry().topLeft(), QPoint(16, 16));
    }

    void emberGlowBreathesOnlyWhileActive()
    {
        QWidget view;
        EmberGlow* glow = emberGlow(&view, false);
        QCOMPARE(glow->opacity(), 0.0);
        QVERIFY(!glow->isBreathing());

        QCOMPARE(emberGlow(&view, true), glow);
        QVERIFY(glow->isBreathing());
        QVERIFY(glow->opacity() >= 0.25 && glow->opacity() <= 0.55);
        QVERIFY(glow->blurRadius() >= 8 && glow->blurRadius() <= 14);

        glow->setActive(false);
        QVERIFY(!glow->isBreathing());
        QCOMPARE(glow->opacity(), 0.0);
    }

    void symbolCatalogueKnowsTheHudSymbols_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"waveform", "hammer.fill", "checkmark.circle.fill", "moon.zzz.fill",
              "exclamationmark.triangle.fill", "xmark", "laptopcomputer", "cloud", "sparkles", "briefcase",
              "chevron.left.forwardslash.chevron.right", "questionmark.bubble"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void symbolCatalogueKnowsTheHudSymbols()
    {
        QFETCH(QString, name);
        QVERIFY(KMSymbols::contains(name));
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        KMSymbols::paint(painter, name, QRectF(0, 0, 24, 24), QColor(0xCA, 0x8A, 0x04));
        painter.end();
        int inked = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255) {
                    QCOMPARE(pixel, QColor(0xCA, 0x8A, 0x04));
                    ++inked;
                }
            }
        }
        QVERIFY(inked > 10);
    }

    void unknownSymbolDrawsNothing() { QVERIFY(!KMSymbols::contains(QStringLiteral("no.such.symbol"))); }

    // The appearance reaches every widget as the application's palette itself, one for all widgets: Fusion
    // keeps its drawings of a control under a name made from the palette it is drawn with, so a palette of
    // each widget's own would leave names behind with every window opened. Palettes that a desktop's theme
    // gives single classes of widgets (KDE's does) do not stand in the way, and a change of appearance
    // reaches the widgets already shown.
    void everyWidgetDrawsWithTheApplicationsPalette_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::newRow("light") << KMAppearance::light;
        QTest::newRow("dark") << KMAppearance::dark;
    }

    void everyWidgetDrawsWithTheApplicationsPalette()
    {
        QFETCH(KMAppearance, appearance);
        KMTheme::apply(appearance);
        QPalette desktops(Qt::red);
        desktops.setColor(QPalette::ButtonText, Qt::blue);
        QApplication::setPalette(desktops, "QAbstractButton");
        QApplication::setPalette(desktops, "QAbstractItemView");
        KMTheme::apply(appearance);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        const QList<QWidget*> controls{new QPushButton(QStringLiteral("Save key")), new QComboBox,
                                       new QScrollBar, new QSpinBox, new QListWidget};
        for (QWidget* control : controls) {
            layout->addWidget(control);
        }
        window.show();
        const auto drawnWithTheAppearance = [&](KMAppearance shown) {
            return std::all_of(controls.cbegin(), controls.cend(), [&](const QWidget* control) {
                return control->palette() == KMTheme::palette(shown) &&
                       control->palette().cacheKey() == QApplication::palette().cacheKey();
            });
        };
        QVERIFY(drawnWithTheAppearance(appearance));
        const KMAppearance other =
            appearance == KMAppearance::dark ? KMAppearance::light : KMAppearance::dark;
        KMTheme::apply(other);
        // As in the running application, the new palette reaches the windows through posted events.
        QCoreApplication::processEvents();
        QVERIFY(drawnWithTheAppearance(other));
    }

    // A symbol's icon draws the symbol in its colour at whatever size a button or a list asks for, dimmed
    // when disabled, and keeps none of its pictures in the process's pixmap cache: that cache keeps the name
    // of every picture put in it for good, and icons are made anew with every window.
    void symbolIconsDrawAtTheSizeAskedForAndCacheNothing_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {15, 16, 18, 36}) {
            QTest::addRow("%d pixels", size) << size;
        }
    }

    void symbolIconsDrawAtTheSizeAskedForAndCacheNothing()
    {
        QFETCH(int, size);
        QPixmapCache::clear();
        const QColor colour(0xCA, 0x8A, 0x04);
        const QIcon icon = KMSymbols::icon(QStringLiteral("checkmark.circle.fill"), colour);
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(normal.size(), QSize(size, size));
        int inked = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor pixel = normal.pixelColor(x, y);
                if (pixel.alpha() == 255) {
                    QCOMPARE(pixel, colour);
                    ++inked;
                }
            }
        }
        QVERIFY(inked > size);
        QVERIFY(icon.pixmap(QSize(size, size), QIcon::Disabled).toImage() != normal);
        QCOMPARE(QPixmapCache::totalUsed(), 0);
    }

    // A destructive button draws its label in red on the button the style draws with the application's
    // palette: the button has no palette of its own, under which the style would keep its drawing of the
    // button after the button is gone.
    void destructiveButtonsHaveARedLabel_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::newRow("light") << KMAppearance::light;
        QTest::newRow("dark") << KMAppearance::dark;
    }

    void destructiveButtonsHaveARedLabel()
    {
        QFETCH(KMAppearance, appearance);
        KMTheme::apply(appearance);
        const auto redPixels = [](QPushButton& button) {
            button.resize(button.sizeHint());
            const QImage image = button.grab().toImage();
            int red = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110 ? 1 : 0;
                }
            }
            return red;
        };
        DestructiveButton destructive(QStringLiteral("Delete mode"));
        QPushButton plain(QStringLiteral("Delete mode"));
        QVERIFY(redPixels(destructive) > 20);
        QCOMPARE(redPixels(plain), 0);
        QVERIFY(!destructive.testAttribute(Qt::WA_SetPalette));
    }

    // Push buttons the style draws ("Save key", "Back", the message boxes' buttons) stand beside Lumo's own
    // buttons at the same height and with at least the same room either side of the label.
    void nativePushButtonsAreSizedLikeLumosOwn_data()
    {
        QTest::addColumn<KMAppearance>("appearance");
        QTest::addColumn<QString>("label");
        for (const auto& [name, appearance] :
             {std::pair{"light", KMAppearance::light}, std::pair{"dark", KMAppearance::dark}}) {
            for (const char* label : {"Save key", "Back", "Open Sound Settings", "Copy setup command"}) {
                QTest::addRow("%s, %s", name, label) << appearance << QString::fromUtf8(label);
            }
        }
    }

    void nativePushButtonsAreSizedLikeLumosOwn()
    {
        QFETCH(KMAppearance, appearance);
        QFETCH(QString, label);
        KMTheme::apply(appearance);
        QPushButton native(label);
        ProminentButton own;
        own.setText(label);
        QCOMPARE(native.sizeHint().height(), own.sizeHint().height());
        QCOMPARE(native.minimumSizeHint().height(), own.sizeHint().height());
        const int nativeRoom =
            native.sizeHint().width() - QFontMetrics(native.font()).horizontalAdvance(label);
        const int ownRoom =
            own.sizeHint().width() -
            qCeil(QFontMetricsF(KMTheme::systemFont(13, QFont::Medium)).horizontalAdvance(label));
        QVERIFY2(nativeRoom >= ownRoom, qPrintable(QStringLiteral("%1 < %2").arg(nativeRoom).arg(ownRoom)));
    }
};

QTEST_MAIN(KMThemeTest)
#include "tst_KMTheme.moc"
