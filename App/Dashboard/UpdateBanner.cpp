#include "Dashboard/UpdateBanner.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Updates/LumoUpdateModel.h"

#include <QDesktopServices>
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
    , m_updates(updates)
    , m_title(new LineClampLabel(KMTheme::systemFont(13, QFont::DemiBold), 1, this))
    , m_button(new ProminentButton(this))
{
    m_title->setColor(KMTheme::textPrimary);
    auto* subtitle = new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 1, this);
    //: Dashboard update banner subtitle: Lumo installs nothing itself, the page says how to get the version
    subtitle->setText(tr("Its download page says how to get it."));
    subtitle->setColor(KMTheme::textMuted);
    //: Dashboard update banner button: opens the new version's download page in the browser
    m_button->setText(tr("Open Download Page"));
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

    connect(m_button, &QAbstractButton::clicked, this,
            [this] { QDesktopServices::openUrl(m_updates.availableDownloadPage()); });
    connect(&updates, &LumoUpdateModel::availableVersionChanged, this, &UpdateBanner::showUpdate);
    showUpdate();
}

void UpdateBanner::showUpdate()
{
    //: Dashboard update banner title; %1 is the new version
    m_title->setText(tr("Lumo %1 is available").arg(m_updates.availableVersionText()));
    setVisible(m_updates.availableVersion().has_value());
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
