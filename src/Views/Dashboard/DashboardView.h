#pragma once

#include <QWidget>

class AppEnvironment;
class DashboardViewModel;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class SessionStore;

// Today at a glance: the statistic cards, the till's state, the day's takings by method and the
// products to reorder. Reads only; drawn again when the store or the settings change.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    DashboardViewModel& viewModel() const { return *m_viewModel; }

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void placeCards();
    QWidget* framedCard(const char* name, const QString& heading, QVBoxLayout*& lines);

    DashboardViewModel* m_viewModel;
    QLabel* m_title;
    QWidget* m_cardArea;
    QGridLayout* m_cardGrid;
    QVBoxLayout* m_tillLines = nullptr;
    QVBoxLayout* m_paymentLines = nullptr;
    QVBoxLayout* m_lowStockLines = nullptr;
    QWidget* m_lowStockCard;
    std::vector<QWidget*> m_cards;
    int m_columns = 0;
    bool m_refreshPending = false;
};
