#pragma once

#include <QDialog>

class AppEnvironment;
class MessageLabel;
class NewMarketViewModel;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The sheet that adds a further store: its business name and first administrator, then the
// offer to switch to it now or later.
class NewMarketSheet : public QDialog {
    Q_OBJECT
public:
    explicit NewMarketSheet(AppEnvironment& environment, QWidget* parent = nullptr);

    NewMarketViewModel& viewModel() const { return *m_viewModel; }

private:
    void refresh();

    NewMarketViewModel* m_viewModel;
    QStackedWidget* m_pages;
    MessageLabel* m_error;
    QLabel* m_successText;
};
