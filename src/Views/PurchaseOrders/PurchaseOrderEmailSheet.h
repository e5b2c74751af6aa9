#pragma once

#include <QDialog>

class AppEnvironment;
class PurchaseOrder;
class PurchaseOrderEmailViewModel;
class QLabel;
class QPushButton;

// The message for the supplier of one order: shown, copied to the clipboard, or handed to the
// mail application or the messaging app. It changes no record.
class PurchaseOrderEmailSheet : public QDialog {
    Q_OBJECT
public:
    PurchaseOrderEmailSheet(PurchaseOrder& order, const QString& text, AppEnvironment* environment, QWidget* parent = nullptr);

    PurchaseOrderEmailViewModel& viewModel() const { return *m_viewModel; }

private:
    void copy();

    PurchaseOrderEmailViewModel* m_viewModel;
    QLabel* m_copied;
};
