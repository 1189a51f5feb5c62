#include "Dashboard/ModePicker.h"

#include "Core/Application.h"
#include "Core/ModeChoices.h"
#include "Dashboard/ModeChip.h"
#include "Dashboard/SectionTitle.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// A row that scrolls sideways without a scroll bar: the wheel moves it too, as long as there is more of it
// to see; otherwise the wheel scrolls the dashboard.
class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        QScrollBar* bar = horizontalScrollBar();
        const QPoint delta = event->angleDelta();
        const int before = bar->value();
        bar->setValue(before - (qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y()));
        event->setAccepted(bar->value() != before);
    }
};
} // namespace

ModePicker::ModePicker(Application& app, std::function<void(LumoSettingsSection)> openSettings,
                       QWidget* parent)
    : QWidget(parent)
    , m_choices(new ModeChoices(app, std::move(openSettings), this))
    , m_scroll(new SidewaysScrollArea(this))
    , m_row(new QHBoxLayout)
    , m_chipDigits(app.wording().modeChipsShowDigits)
{
    auto* row = new QWidget(m_scroll);
    row->setLayout(m_row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addStretch(1);
    m_scroll->setWidget(row);
    // The row shows the dashboard's background through it.
    row->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    //: Dashboard section title
    column->addWidget(new SectionTitle(tr("Mode"), QStringLiteral("wand.and.stars"), this));
    column->addWidget(m_scroll);
    if (const QString tip = app.wording().modePickerHint(); !tip.isEmpty()) {
        auto* hint = new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 2, this);
        hint->setText(tip);
        hint->setColor(KMTheme::textMuted);
        column->addWidget(hint);
    }

    connect(m_choices, &ModeChoices::changed, this, &ModePicker::showChips);
    showChips();
}

QList<ModeChip*> ModePicker::chips() const
{
    QList<ModeChip*> chips;
    for (int index = 0; index < m_row->count(); ++index) {
        if (auto* chip = qobject_cast<ModeChip*>(m_row->itemAt(index)->widget())) {
            chips.append(chip);
        }
    }
    return chips;
}

void ModePicker::refresh()
{
    m_choices->refresh();
}

ModeChip* ModePicker::keyboardStop() const
{
    const QList<ModeChip*> all = chips();
    for (ModeChip* chip : all) {
        if (chip->hasFocus()) {
            return chip;
        }
    }
    for (ModeChip* chip : all) {
        if (chip->choice().isSelected) {
            return chip;
        }
    }
    return all.value(0, nullptr);
}

bool ModePicker::eventFilter(QObject* watched, QEvent* event)
{
    auto* chip = qobject_cast<ModeChip*>(watched);
    if (!chip || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const QList<ModeChip*> all = chips();
    const qsizetype at = all.indexOf(chip);
    qsizetype to = at;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        to = at - 1;
        break;
    case Qt::Key_Right:
        to = at + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = all.size() - 1;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    if (to >= 0 && to < all.size()) {
        all.at(to)->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(all.at(to), 0, 0);
    }
    return true;
}

void ModePicker::showChips()
{
    // Choosing a mode makes the chips anew: the keyboard stays on the chip at the same place.
    const QList<ModeChip*> before = chips();
    qsizetype focused = -1;
    for (qsizetype index = 0; index < before.size(); ++index) {
        if (before.at(index)->hasFocus()) {
            focused = index;
        }
    }
    if (focused >= 0) {
        setFocus(Qt::OtherFocusReason);
    }
    qDeleteAll(before);
    int index = 0;
    int height = 0;
    for (const ModeChoice& choice : m_choices->choices()) {
        ++index;
        auto* chip = new ModeChip(choice, index, m_chipDigits, m_scroll->widget());
        connect(chip, &QAbstractButton::clicked, m_choices,
                [this, mode = choice.mode] { m_choices->choose(mode); });
        m_row->insertWidget(index - 1, chip, 0, Qt::AlignVCenter);
        chip->installEventFilter(this);
        height = qMax(height, chip->sizeHint().height());
    }
    m_scroll->setFixedHeight(height);
    if (focused >= 0) {
        if (ModeChip* chip = chips().value(focused, nullptr)) {
            chip->setFocus(Qt::OtherFocusReason);
        }
    }
}
