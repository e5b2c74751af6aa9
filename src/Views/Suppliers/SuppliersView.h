#pragma once

#include <QUuid>
#include <QWidget>
#include <optional>

class AppEnvironment;
class EmptyStateView;
class ListPane;
class MessageLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class SuppliersViewModel;

// The register of suppliers: a searchable list with New Supplier on the left, the selected
// supplier's contact details, notes, product count and deletion on the right.
class SuppliersView : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersView(AppEnvironment* environment, QWidget* parent = nullptr);

    SuppliersViewModel& viewModel() const { return *m_viewModel; }

public slots:
    void refresh();

private:
    void rebuildList();
    std::optional<QUuid> selectedSupplierID() const;
    void rebuildDetail();
    void confirmDelete();

    AppEnvironment* m_environment;
    SuppliersViewModel* m_viewModel;
    bool m_syncing = false;

    ListPane* m_listPane;
    QLineEdit* m_search;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    QWidget* m_detail;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QCheckBox* m_active;
    QPlainTextEdit* m_notes;
    QLabel* m_productCount;
    MessageLabel* m_error;
};
