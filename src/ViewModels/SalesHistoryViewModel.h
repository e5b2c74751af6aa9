#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class ModelContext;
class ReadScope;
class RecordFilterModel;
class RecordTableModel;
class Sale;
class SessionStore;

// The sales history's list: the sales and refunds of the chosen days (read by period, never the
// whole history), newest first, narrowed to the signed-in cashier's own unless an administrator
// looks, and by the search text; and the selected sale, which stays in the detail when a filter
// hides its row. The screen's own reads its period again when the dates change and when the
// store saves sales, payments, users, customers or till shifts.
class SalesHistoryViewModel : public QObject {
    Q_OBJECT
public:
    // What a row of listModel() holds beside the receipt number (Qt::DisplayRole), the sale's id
    // (RecordTableModel::IdRole), cashier · date and time (DetailRole) and the status badge
    // with its colour (BadgeRole, BadgeColorRole).
    enum Role : int {
        AmountRole = Qt::UserRole + 16,  // RecordTableModel::FirstScreenRole
        StruckRole,    // a voided sale
        NegativeRole,  // a refund
    };

    // The last 30 days up to `today`; the session tells whose sales are shown. Reads when told to.
    SalesHistoryViewModel(const QDate& today, const SessionStore& session, QObject* parent = nullptr);
    // The screen's: reads the period at once, again when the dates change, and follows the store.
    // Without an environment there is nothing to read.
    SalesHistoryViewModel(const QDate& today, const SessionStore& session, AppEnvironment* environment, QObject* parent = nullptr);
    ~SalesHistoryViewModel() override;

    const QDate& startDate() const { return m_startDate; }
    void setStartDate(const QDate& date);
    const QDate& endDate() const { return m_endDate; }
    void setEndDate(const QDate& date);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The clock's day moved on while the screen is open (the screen's own hears it from a
    // DayWatch): a To day that was today follows it, and the From day too while the period is the
    // last 30 days, so the new day's sales are listed. Days the person chose stay.
    void dayChanged(const QDate& before, const QDate& today);

    // Reads the period's sales again (after a change of the dates or of the store).
    void reload(ModelContext& context);
    // The same from the screen's store.
    void reload();
    // Applies the role and the search to what was read (after the signed-in user changed).
    void refilter();

    // What the list shows, newest first.
    const std::vector<Sale*>& visibleSales() const { return m_visible; }
    // The same as rows, changed in place by every reading and filter.
    RecordFilterModel* listModel() const { return m_shown; }

    const std::optional<QUuid>& selectedSaleID() const { return m_selectedID; }
    void select(Sale* sale);
    // A listed sale, by its id (the list's choice).
    void select(const QUuid& id);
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
    void makeRows();
    // Reads the selected sale into a scope of its own, so a change of period keeps it.
    void holdSelected(ModelContext& context);

    const SessionStore& m_session;
    AppEnvironment* m_environment = nullptr;
    RecordTableModel* m_rows = nullptr;
    RecordFilterModel* m_shown = nullptr;
    QDate m_startDate;
    QDate m_endDate;
    QString m_searchText;
    std::unique_ptr<ReadScope> m_scope;
    std::unique_ptr<ReadScope> m_selectedScope;
    ModelContext* m_context = nullptr;
    std::vector<Sale*> m_read;
    std::vector<Sale*> m_visible;
    std::optional<QUuid> m_selectedID;
    Sale* m_selected = nullptr;
};
