#include "Dashboard/ModePicker.h"

#include "Core/Application.h"
#include "Core/ModeChoices.h"
#include "Dashboard/ModeChip.h"
#include "Dashboard/SectionTitle.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"

#include <QHBoxLayout>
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

ModePicker::ModePicker(Application& app, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , m_choices(new ModeChoices(app, std::move(openSettings), this))
    , m_scroll(new SidewaysScrollArea(this))
    , m_row(new QHBoxLayout)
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

    auto* hint = new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 2, this);
    //: Mode picker hint
    hint->setText(tr("Tip: press 1–9 while dictating to use another mode for that dictation only."));
    hint->setColor(KMTheme::textMuted);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    //: Dashboard section title
    column->addWidget(new SectionTitle(tr("Mode"), QStringLiteral("wand.and.stars"), this));
    column->addWidget(m_scroll);
    column->addWidget(hint);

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

void ModePicker::showChips()
{
    qDeleteAll(chips());
    int index = 0;
    int height = 0;
    for (const ModeChoice& choice : m_choices->choices()) {
        ++index;
        auto* chip = new ModeChip(choice, index, m_scroll->widget());
        connect(chip, &QAbstractButton::clicked, m_choices,
                [this, mode = choice.mode] { m_choices->choose(mode); });
        m_row->insertWidget(index - 1, chip, 0, Qt::AlignVCenter);
        height = qMax(height, chip->sizeHint().height());
    }
    m_scroll->setFixedHeight(height);
}
