#pragma once

#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class POSViewModel;
class ProductBrowserModel;
class ProductTileDelegate;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class SessionStore;

// The left pane of the till: the scan-and-search field (a scanner types the code and Return),
// the category chips and the grid of product tiles, as its model lists them; every action goes to
// the point-of-sale view model.
class ProductBrowserView : public QWidget {
    Q_OBJECT
public:
    ProductBrowserView(AppEnvironment& environment, SessionStore& session, POSViewModel& viewModel, QWidget* parent = nullptr);
    ~ProductBrowserView() override;

    // Puts the cursor in the search field with its text selected (Find Product).
    void focusSearch();
    // A code a scanner typed elsewhere (over a sheet that has gone since): goes through the
    // search field as if typed there with its Return. Gives what the till then says of it: the
    // workspace's message the scan set (an inactive product, a refused quantity, a closed till),
    // else, when nothing matched, the words of the grid's empty state; none when it went into
    // the sale, or when the grid shows products that hold the code.
    QString enterScan(const QString& code);

    ProductBrowserModel& model() const { return *m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildChips();
    // The grid, or the empty state when no tile passes the filter.
    void showProducts();
    void layOutGrid();
    // The search field's Return.
    void submitSearch();

    ProductBrowserModel* m_model;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QHBoxLayout* m_chipRow;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty;
    QListView* m_grid;
    ProductTileDelegate* m_delegate;
};
