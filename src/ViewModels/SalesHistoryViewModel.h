#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class ModelContext;
class ReadScope;
class Sale;
class SessionStore;

// The sales history's list: the sales and refunds of the chosen days (read by period, never the
// whole history), newest first, narrowed to the signed-in cashier's own unless an administrator
// looks, and by the search text; and the selected sale, which stays in the detail when a filter
// hides its row.
class SalesHistoryViewModel : public QObject {
    Q_OBJECT
public:
    // The last 30 days up to `today`; the session tells whose sales are shown.
    SalesHistoryViewModel(const QDate& today, const SessionStore& session, QObject* parent = nullptr);
    ~SalesHistoryViewModel() override;

    const QDate& startDate() const { return m_startDate; }
    void setStartDate(const QDate& date);
    const QDate& endDate() const { return m_endDate; }
    void setEndDate(const QDate& date);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The clock's day moved on while the screen is open: a To day that was today follows it, so
    // the new day's sales are listed.
    void dayChanged(const QDate& today);

    // Reads the period's sales again (after a change of the dates or of the store).
    void reload(ModelContext& context);
    // Applies the role and the search to what was read (after the signed-in user changed).
    void refilter();

    // What the list shows, newest first.
    const std::vector<Sale*>& visibleSales() const { return m_visible; }

    const std::optional<QUuid>& selectedSaleID() const { return m_selectedID; }
    void select(Sale* sale);
    void clearSelection();
    // The selected sale, also when a filter hides its row; none when it no longer exists.
    Sale* selectedSale() const { return m_selected; }

    // A row's texts and colours.
    struct RowText {
        QString invoiceNumber;
        QString badge;        // empty: no badge
        QColor badgeColor;
        QString subtitle;     // cashier · date and time
        QString amount;
        bool struckThrough = false;  // a voided sale
        bool negative = false;       // a refund
    };
    static RowText rowText(const Sale& sale);
    // The status badge: "Partially Refunded" orange, "Refunded" and "Voided" red, none otherwise.
    static QString badgeText(const Sale& sale);
    static QColor badgeColor(const Sale& sale);

    // Whether a sale passes the role and search filters.
    static bool isVisibleTo(const Sale& sale, const SessionStore& session);
    static bool matchesSearch(const Sale& sale, const QString& searchText);

signals:
    void periodChanged();
    // The visible sales changed.
    void listChanged();
    void selectionChanged();

private:
    // Reads the selected sale into a scope of its own, so a change of period keeps it.
    void holdSelected(ModelContext& context);

    const SessionStore& m_session;
    QDate m_startDate;
    QDate m_endDate;
    QDate m_today;
    QString m_searchText;
    std::unique_ptr<ReadScope> m_scope;
    std::unique_ptr<ReadScope> m_selectedScope;
    ModelContext* m_context = nullptr;
    std::vector<Sale*> m_read;
    std::vector<Sale*> m_visible;
    std::optional<QUuid> m_selectedID;
    Sale* m_selected = nullptr;
};
