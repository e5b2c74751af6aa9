#pragma once

#include <QDialog>

class AppEnvironment;
class Product;
class QButtonGroup;
class MessageLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionStore;
class StockAdjustmentViewModel;

// The sheet in which stock is received, taken out or counted for one product. Apply hands the
// change to the stock service and closes the sheet when it was recorded; Cancel (or Escape)
// closes it without changing anything. Return in any of its fields applies.
class StockAdjustmentSheet : public QDialog {
    Q_OBJECT
public:
    StockAdjustmentSheet(Product& product, AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    StockAdjustmentViewModel& viewModel() const { return *m_viewModel; }

private:
    void apply();
    void syncFromViewModel();

    StockAdjustmentViewModel* m_viewModel;
    QButtonGroup* m_modes;
    QLabel* m_quantityLabel;
    QLineEdit* m_quantityField;
    QWidget* m_deliveryFields;
    QLineEdit* m_unitCostField;
    QLabel* m_costPreview;
    QLineEdit* m_supplierField;
    QLineEdit* m_reasonField;
    MessageLabel* m_errorLabel;
    QPushButton* m_applyButton;
};
