#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class DayWatch;
class ReadScope;
class SessionStore;

// The dashboard's figures for today: the statistic cards, the till's state, the day's takings by
// method and the products to reorder. Read from the store when first asked for after the store or
// the settings changed or the day did (today's sales, the products, the open shifts and the amount
// owed), and kept until then.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    struct Card {
        QString title;
        QString value;
        std::optional<QString> subtitle;
        QString icon;
        QColor tint;
    };
    struct TillStatus {
        bool open = false;
        QString label;  // "No till open" or "Open — <cashier>"
        QString detail; // the hint, or "Opened <time> with <float> float"
    };
    struct PaymentLine {
        QString method;
        QString total;
    };
    struct LowStockLine {
        QString name;
        QString left; // "<quantity> left"
    };

    explicit DashboardViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    // "Today, <date>".
    QString title() const;
    const std::vector<Card>& cards();
    const TillStatus& tillStatus();
    // Empty: "No payments recorded yet."
    const std::vector<PaymentLine>& payments();
    // The first eight products to reorder; the card is shown only when there is one.
    const std::vector<LowStockLine>& lowStock();
    static QString noPaymentsText() { return QStringLiteral("No payments recorded yet."); }

    // The store's currency symbol; "₵" without a settings record.
    QString currencySymbol() const;

signals:
    void changed();

private:
    void invalidate();
    void compute();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    DayWatch* m_dayWatch;
    bool m_stale = true;
    QDate m_day; // the day the figures are of
    std::unique_ptr<ReadScope> m_history; // today's sales; given back when read again
    std::vector<Card> m_cards;
    TillStatus m_till;
    std::vector<PaymentLine> m_payments;
    std::vector<LowStockLine> m_lowStock;
};
