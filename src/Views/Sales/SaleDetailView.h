#pragma once

#include <QScrollArea>

class Sale;
class SessionStore;

// The full record of one sale or refund, laid out like a receipt, with "Reprint Receipt" and,
// for a sale that is neither voided nor a refund, "Void Sale…" (enabled while it is a completed
// sale of the open till, with the reason when not). It changes nothing itself.
class SaleDetailView : public QScrollArea {
    Q_OBJECT
public:
    SaleDetailView(const Sale& sale, const SessionStore& session, QWidget* parent = nullptr);

signals:
    void reprintRequested();
    void voidRequested();
};
