#include "Dashboard/History/HistorySection.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Dashboard/History/HistoryGroupHeader.h"
#include "Dashboard/History/HistoryRow.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Dashboard/SectionTitle.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMCard.h"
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

HistorySection::HistorySection(Application& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_reinsert(new ReinsertOnReturn(app, this))
{
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(makeHeader());
    layout->addWidget(makeEmptyCard());
    layout->addWidget(makeNoMatch());
    layout->addWidget(m_list);

    connect(&app.state(), &AppState::historyItemsChanged, this, [this] {
        dropRowsOfGoneItems();
        refresh();
    });
    refresh();
}

HistorySection::~HistorySection() = default;

QWidget* HistorySection::makeHeader()
{
    m_search = new HistorySearchField;
    connect(m_search, &HistorySearchField::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        refresh();
    });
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

void HistorySection::refresh()
{
    const QList<DictationHistoryItem>& items = m_app.state().historyItems();
    const bool hasItems = !items.isEmpty();
    m_search->setVisible(hasItems);
    m_clear->setVisible(hasItems);
    m_emptyCard->setVisible(!hasItems);

    m_groups = HistoryGroups::byApp(HistoryGroups::filtered(items, m_searchText));
    const bool noMatch = hasItems && m_groups.isEmpty();
    //: Empty search result message
    m_noMatchLabel->setText(noMatch ? tr("No matches for “%1”").arg(m_searchText) : QString());
    m_noMatch->setVisible(noMatch);

    QList<QWidget*> widgets;
    for (const HistoryGroup& group : std::as_const(m_groups)) {
        const bool folded = m_folded.contains(group.app);
        HistoryGroupHeader* header = headerFor(group.app);
        header->setState(group.items.size(), folded);
        widgets.append(header);
        if (folded) {
            continue;
        }
        for (const DictationHistoryItem& item : group.items) {
            HistoryRow* row = rowFor(item);
            row->setExpanded(m_expanded == item.id);
            widgets.append(row);
        }
    }
    showInOrder(widgets);
    m_list->setVisible(!widgets.isEmpty());
}

void HistorySection::showInOrder(const QList<QWidget*>& widgets)
{
    if (widgets == m_shown) {
        return;
    }
    const QSet<QWidget*> keep(widgets.cbegin(), widgets.cend());
    for (QWidget* widget : std::as_const(m_shown)) {
        if (!keep.contains(widget)) {
            widget->hide();
        }
    }
    while (m_listLayout->count() > 0) {
        delete m_listLayout->takeAt(0);
    }
    for (QWidget* widget : widgets) {
        m_listLayout->addWidget(widget);
        widget->show();
    }
    m_shown = widgets;
}

HistoryRow* HistorySection::rowFor(const DictationHistoryItem& item)
{
    HistoryRow*& row = m_rows[item.id];
    if (row) {
        return row;
    }
    row = new HistoryRow(item, m_list);
    const QUuid id = item.id;
    connect(row, &HistoryRow::toggleExpanded, this, [this, id] { toggleRow(id); });
    connect(row, &HistoryRow::copyRequested, this, [this, id] { copy(id); });
    connect(row, &HistoryRow::reinsertRequested, this, [this, row] { m_reinsert->request(row->item()); });
    connect(row, &HistoryRow::deleteRequested, this, [this, row] { m_app.deleteHistoryItem(row->item()); });
    return row;
}

HistoryGroupHeader* HistorySection::headerFor(const QString& app)
{
    HistoryGroupHeader*& header = m_headers[app];
    if (!header) {
        header = new HistoryGroupHeader(app, m_list);
        connect(header, &QAbstractButton::clicked, this, [this, app] { toggleGroup(app); });
    }
    return header;
}

void HistorySection::dropRowsOfGoneItems()
{
    QHash<QUuid, const DictationHistoryItem*> current;
    for (const DictationHistoryItem& item : m_app.state().historyItems()) {
        current.insert(item.id, &item);
    }
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        const DictationHistoryItem* item = current.value(row.key());
        // An item read again with other contents (the file was rewritten) gets a new row.
        if (item && *item == row.value()->item()) {
            ++row;
            continue;
        }
        m_shown.removeOne(row.value());
        m_listLayout->removeWidget(row.value());
        delete row.value();
        row = m_rows.erase(row);
    }
}

void HistorySection::toggleRow(const QUuid& id)
{
    m_expanded = m_expanded == id ? std::nullopt : std::optional(id);
    refresh();
}

void HistorySection::toggleGroup(const QString& app)
{
    if (!m_folded.remove(app)) {
        m_folded.insert(app);
    }
    refresh();
}

void HistorySection::copy(const QUuid& id)
{
    // Copy leaves the text on the clipboard for good, unlike a paste, which puts the user's clipboard back.
    QGuiApplication::clipboard()->setText(HistoryGroups::shownText(m_rows.value(id)->item()));
}

void HistorySection::askToClear()
{
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    //: Question before the whole history is cleared
    const QString question = tr("Clear history?");
    m_confirmation = new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::Cancel, this);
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

QList<HistoryGroupHeader*> HistorySection::shownHeaders() const
{
    QList<HistoryGroupHeader*> headers;
    for (QWidget* widget : m_shown) {
        if (auto* header = qobject_cast<HistoryGroupHeader*>(widget)) {
            headers.append(header);
        }
    }
    return headers;
}

QList<HistoryRow*> HistorySection::shownRows() const
{
    QList<HistoryRow*> rows;
    for (QWidget* widget : m_shown) {
        if (auto* row = qobject_cast<HistoryRow*>(widget)) {
            rows.append(row);
        }
    }
    return rows;
}

void HistorySection::showEvent(QShowEvent* event)
{
    // Rows kept from an earlier day say "today" no longer.
    const QDateTime now = QDateTime::currentDateTime();
    for (HistoryRow* row : std::as_const(m_rows)) {
        row->refreshTimestamp(now);
    }
    QWidget::showEvent(event);
}
