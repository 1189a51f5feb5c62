#include "Dashboard/History/HistorySection.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Dashboard/SectionTitle.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMCard.h"
#include "Theme/KMMessageBox.h"
#include "Theme/KMTheme.h"
#include "Theme/LineClampLabel.h"
#include "Theme/SymbolImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A card gives its content the width the content asks for: the empty card's row asks for all of it, so its
// subtitle wraps at the card's edge, not at a label's preferred width.
class CardRow : public QWidget {
public:
    QSize sizeHint() const override { return QSize(QWIDGETSIZE_MAX, QWidget::sizeHint().height()); }
};
} // namespace

HistorySection::HistorySection(Application& app, ReinsertOnReturn& reinsert, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_reinsert(reinsert)
    , m_model(new HistoryListModel(this))
    , m_list(new HistoryListView(*m_model))
{
    connect(m_list, &HistoryListView::rowClicked, m_model, &HistoryListModel::toggleExpanded);
    connect(m_list, &HistoryListView::headerClicked, m_model, &HistoryListModel::toggleFolded);
    connect(m_list, &HistoryListView::copyRequested, this, [](const DictationHistoryItem& item) {
        // Copy leaves the text on the clipboard for good, unlike a paste, which puts the user's clipboard
        // back.
        QGuiApplication::clipboard()->setText(HistoryGroups::shownText(item));
    });
    connect(m_list, &HistoryListView::reinsertRequested, &m_reinsert, &ReinsertOnReturn::request);
    connect(m_list, &HistoryListView::deleteRequested, this,
            [this](const DictationHistoryItem& item) { m_app.deleteHistoryItem(item); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(makeHeader());
    layout->addWidget(makeEmptyCard());
    layout->addWidget(makeNoMatch());
    layout->addWidget(m_list);

    connect(m_model, &QAbstractItemModel::modelReset, this, &HistorySection::showState);
    connect(&app.state(), &AppState::historyItemsChanged, this,
            [this] { m_model->setItems(m_app.state().historyItems()); });
    m_model->setItems(app.state().historyItems());
}

HistorySection::~HistorySection() = default;

QWidget* HistorySection::makeHeader()
{
    m_search = new HistorySearchField;
    connect(m_search, &HistorySearchField::textChanged, m_model, &HistoryListModel::setSearchText);
    m_clear = new BorderlessButton(QString(), QStringLiteral("trash"), 13);
    //: Clear history tooltip
    m_clear->setToolTip(tr("Clear history"));
    m_clear->setAccessibleName(m_clear->toolTip());
    connect(m_clear, &QAbstractButton::clicked, this, &HistorySection::askToClear);

    auto* header = new QWidget;
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    //: Dashboard section title
    row->addWidget(new SectionTitle(tr("History"), QStringLiteral("clock.arrow.circlepath")), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    return header;
}

QWidget* HistorySection::makeEmptyCard()
{
    auto* title = new LineClampLabel(KMTheme::systemFont(13, QFont::DemiBold), 1);
    //: Empty history title
    title->setText(tr("Nothing dictated yet"));
    title->setColor(KMTheme::textPrimary);
    auto* subtitle = new LineClampLabel(KMTheme::systemFont(12, QFont::Normal), 2);
    //: Empty history subtitle
    subtitle->setText(tr("Your dictations land here so you can copy or reinsert them later."));
    subtitle->setColor(KMTheme::textMuted);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(title);
    texts->addWidget(subtitle);

    auto* content = new CardRow;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolImage(QStringLiteral("mic.badge.plus"), 22, KMTheme::teal), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    m_emptyCard = new KMCard(16, content);
    return m_emptyCard;
}

QWidget* HistorySection::makeNoMatch()
{
    m_noMatchLabel = new LineClampLabel(KMTheme::systemFont(12, QFont::Normal), 2);
    m_noMatchLabel->setColor(KMTheme::textMuted);
    m_noMatch = new QWidget;
    auto* layout = new QVBoxLayout(m_noMatch);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->addWidget(m_noMatchLabel);
    return m_noMatch;
}

QString HistorySection::noMatchText() const
{
    return m_noMatchLabel->text();
}

void HistorySection::showState()
{
    const bool hasItems = !m_model->items().isEmpty();
    m_search->setVisible(hasItems);
    m_clear->setVisible(hasItems);
    m_emptyCard->setVisible(!hasItems);
    const bool noMatch = hasItems && m_model->groups().isEmpty();
    //: Empty search result message
    m_noMatchLabel->setText(noMatch ? tr("No matches for “%1”").arg(m_model->searchText()) : QString());
    m_noMatch->setVisible(noMatch);
    m_list->setVisible(!m_model->entries().isEmpty());
}

void HistorySection::askToClear()
{
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    //: Question before the whole history is cleared
    const QString question = tr("Clear history?");
    m_confirmation = KMMessageBox::question(QStringLiteral("trash"), question, question, this);
    m_confirmation->setStandardButtons(QMessageBox::Cancel);
    //: Explanation under the question before the whole history is cleared
    m_confirmation->setInformativeText(
        tr("Every dictation in the history will be removed. This cannot be undone."));
    //: Button that confirms clearing the whole history
    QPushButton* clear = m_confirmation->addButton(tr("Clear History"), QMessageBox::DestructiveRole);
    m_confirmation->setDefaultButton(QMessageBox::Cancel);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->setWindowModality(Qt::WindowModal);
    connect(m_confirmation, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* button) {
        if (button == clear) {
            m_app.clearHistory();
        }
    });
    m_confirmation->open();
}

void HistorySection::showEvent(QShowEvent* event)
{
    // Rows kept from an earlier day say "today" no longer.
    m_list->refreshTimestamps();
    QWidget::showEvent(event);
}
