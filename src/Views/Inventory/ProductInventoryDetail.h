#pragma once

#include <QWidget>
#include <vector>

class EmptyStateView;
class Product;
class QAbstractItemModel;
class QGridLayout;
class QLabel;
class QListView;
class QStackedWidget;
class StatCard;

// The right-hand pane of the inventory screen for one product: its name, SKU and supplier, three
// figures and its stock history, newest first (the view model's history rows). It only reads
// records; it keeps texts, not them.
class ProductInventoryDetail : public QWidget {
    Q_OBJECT
public:
    ProductInventoryDetail(QAbstractItemModel* history, QWidget* parent = nullptr);

    // Shows the product's texts and figures.
    void setContent(const Product& product);

signals:
    // The adjust button was pressed.
    void adjustRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutCards();
    void showHistoryOrPlaceholder();

    QLabel* m_name;
    QLabel* m_subtitle;
    QWidget* m_cardsArea;
    QGridLayout* m_cardsGrid;
    std::vector<StatCard*> m_cards;
    int m_cardColumns = 0;
    QStackedWidget* m_history;
    EmptyStateView* m_noMovements;
    QListView* m_movementList;
};
