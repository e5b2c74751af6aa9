#pragma once

#include "Models/Enums.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AppEnvironment;
class EmptyStateView;
class ListPane;
class MessageLabel;
class ProductEditorView;
class ProductsScreenModel;
class ProgressSheet;
class QComboBox;
class QFrame;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class RecordFilterModel;
class SessionStore;

// The catalogue screen of the Products section: the filtered product list with its filter bar
// and toolbar, and the product editor beside it for the selected product. The screen model
// follows the store and changes the list's rows in place: a save keeps the product selected and
// the list where it was.
class ProductsView : public QWidget {
    Q_OBJECT
public:
    // The session names the user on cost-change records; the environment's when none is given.
    explicit ProductsView(AppEnvironment& environment, SessionStore* session = nullptr, QWidget* parent = nullptr);
    ~ProductsView() override;

    ProductsScreenModel& screenModel() const { return *m_screen; }
    // The rows of the list (the screen model's).
    RecordFilterModel& listModel() const;
    QListView* list() const { return m_list; }
    // The open editor, or none.
    ProductEditorView* editor() const;
    // The new-type chooser popup (created on first use).
    QFrame* typeChooser() const { return m_chooser; }

    // Leaves the open product (see ProductsScreenModel::leave()): saves what was typed into it
    // and records a cost edited on it. Runs when the screen is hidden or destroyed and when the
    // application quits; records nothing twice. False when the save failed (shown).
    bool commitPendingCostChange();

    void newProduct(std::optional<ProductType> type);
    void showNewTypeChooser();
    void importProducts();
    void exportProducts();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildListPane();
    void showSelection();
    void showError(const QString& message);
    void showImportProgress();
    void importEnded();

    AppEnvironment& m_environment;
    SessionStore* m_session;
    ProductsScreenModel* m_screen;

    MessageLabel* m_error = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_typeFilter = nullptr;
    QPushButton* m_lowStock = nullptr;
    QPushButton* m_inactive = nullptr;
    QPushButton* m_newProduct = nullptr;
    QPushButton* m_newTypeButton = nullptr;
    EmptyStateView* m_emptyList = nullptr;
    ListPane* m_listPane = nullptr;
    QListView* m_list = nullptr;
    QStackedWidget* m_detail = nullptr;
    EmptyStateView* m_emptyDetail = nullptr;
    QPointer<ProductEditorView> m_editor;
    QFrame* m_chooser = nullptr;
    QPointer<ProgressSheet> m_importProgress;
};
