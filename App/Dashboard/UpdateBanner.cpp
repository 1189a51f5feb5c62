#include "Dashboard/UpdateBanner.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Updates/LumoUpdateModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal updateBannerCornerRadius = 8;
constexpr int updateBannerSymbolSize = 20;

class BannerSymbol : public QWidget {
public:
    explicit BannerSymbol(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(updateBannerSymbolSize, updateBannerSymbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KMSymbols::paint(painter, QStringLiteral("arrow.down.circle.fill"), QRectF(rect()),
                         KMTheme::cyan.resolved(this));
    }
};
} // namespace

UpdateBanner::UpdateBanner(LumoUpdateModel& updates, QWidget* parent)
    : QWidget(parent)
    , m_title(new LineClampLabel(KMTheme::systemFont(13, QFont::DemiBold), 1, this))
    , m_button(new ProminentButton(this))
{
    m_title->setColor(KMTheme::textPrimary);
    auto* subtitle = new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 1, this);
    //: Dashboard update banner subtitle
    subtitle->setText(tr("A new version is ready to install."));
    subtitle->setColor(KMTheme::textMuted);
    //: Dashboard update banner install button
    m_button->setText(tr("Update now"));
    m_button->setSymbol(QStringLiteral("arrow.down.circle"));
    m_button->setTint(KMTheme::teal);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new BannerSymbol(this), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_button, &QAbstractButton::clicked, &updates.updater(), &UpdateChecker::checkForUpdates);
    connect(&updates, &LumoUpdateModel::availableVersionChanged, this,
            [this, &updates] { showVersion(updates.availableVersion()); });
    showVersion(updates.availableVersion());
}

void UpdateBanner::showVersion(const std::optional<QString>& version)
{
    //: Dashboard update banner title; %1 is the new version
    m_title->setText(tr("Update ready: Lumo %1").arg(version.value_or(QString())));
    setVisible(version.has_value());
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = KMTheme::cyan.resolved(this);
    fill.setAlphaF(0.1f);
    QColor edge = fill;
    edge.setAlphaF(0.4f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), updateBannerCornerRadius, updateBannerCornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), updateBannerCornerRadius - 0.5,
                            updateBannerCornerRadius - 0.5);
}
