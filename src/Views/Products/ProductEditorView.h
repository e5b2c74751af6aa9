#pragma once

#include "Components/NewCategorySheet.h"
#include "Components/NewSupplierSheet.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CurrencyField;
class MessageLabel;
class MessagePresenter;
class ProductEditorViewModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The form beside the products list that edits one product in place. Every control writes
// straight into the record through the view model; the products screen hands in save, close
// and delete.
class ProductEditorView : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the view model. The presenter asks for the delete confirmation.
    ProductEditorView(ProductEditorViewModel* viewModel, MessagePresenter* presenter, QWidget* parent = nullptr);

    ProductEditorViewModel& viewModel() const { return *m_viewModel; }

    // Shows the record's current values (after a change made elsewhere, or new lists).
    void refresh();
    // Commits numbers typed but not yet committed, as leaving the field would.
    void commitPendingEdits();
    // Gives the keyboard to the field whose value the product refused, if any.
    void focusRefusedField();
    // Stops the form from writing into the product; used before the form is thrown away.
    void retire();

    // The sheets while they are shown (for the screen's tests and keyboard focus).
    NewCategorySheet* newCategorySheet() const { return m_categorySheet; }
    NewSupplierSheet* newSupplierSheet() const { return m_supplierSheet; }

    void showNewCategorySheet();
    void showNewSupplierSheet();
    void askToDelete();

private:
    void build();
    QGroupBox* section(const QString& title, const QString& objectName);
    void refreshCostHistory();
    bool active() const { return !m_retired; }

    ProductEditorViewModel* m_viewModel;
    MessagePresenter* m_presenter;
    bool m_retired = false;
    bool m_refreshing = false;

    QVBoxLayout* m_form = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sku = nullptr;
    QLineEdit* m_barcode = nullptr;
    MessageLabel* m_skuMessage = nullptr;
    MessageLabel* m_barcodeMessage = nullptr;
    MessageLabel* m_costMessage = nullptr;
    MessageLabel* m_sellingMessage = nullptr;
    MessageLabel* m_reorderMessage = nullptr;
    MessageLabel* m_commissionMessage = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_supplier = nullptr;
    QCheckBox* m_active = nullptr;
    QComboBox* m_soldBy = nullptr;
    CurrencyField* m_cost = nullptr;
    CurrencyField* m_selling = nullptr;
    QCheckBox* m_taxable = nullptr;
    QLabel* m_noTax = nullptr;
    QWidget* m_taxesRow = nullptr;
    QStackedWidget* m_taxChoice = nullptr;
    QComboBox* m_taxes = nullptr;
    QLabel* m_breakdown = nullptr;
    QLabel* m_margin = nullptr;
    QGroupBox* m_inventory = nullptr;
    QWidget* m_stockRows = nullptr;
    QLabel* m_stockOnHand = nullptr;
    QLineEdit* m_reorder = nullptr;
    QWidget* m_noStockRow = nullptr;
    QLabel* m_noStockIcon = nullptr;
    QLabel* m_noStock = nullptr;
    QLabel* m_earlierStock = nullptr;
    QGroupBox* m_staff = nullptr;
    QCheckBox* m_askForStaff = nullptr;
    QLineEdit* m_commission = nullptr;
    QGroupBox* m_history = nullptr;
    QVBoxLayout* m_historyRows = nullptr;
    // The texts the cost history shows (each row's title, detail and change, then the footer or
    // the empty caption; nothing before the first showing): the same again leaves its widgets,
    // and the form's layout, as they are.
    QStringList m_historyShown;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<NewCategorySheet> m_categorySheet;
    QPointer<NewSupplierSheet> m_supplierSheet;
};
