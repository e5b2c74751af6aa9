#include "Views/POS/HeldSalesView.h"

#include "Components/EmptyStateView.h"
#include "Models/HeldSale.h"
#include "Persistence/LiveQuery.h"
#include "ViewModels/POSWorkspaceModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* heldSalesCaption(const QString& text, const QString& name, QPalette::ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(role);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

} // namespace

HeldSalesView::HeldSalesView(ModelContext& context, QWidget* parent)
    : QDialog(parent), m_heldSales(new LiveQuery<HeldSale>(context, POSWorkspaceModel::activeHeldSales(), this))
{
    setObjectName(QStringLiteral("heldSalesSheet"));
    setWindowTitle(QStringLiteral("Held Sales"));
    setFixedSize(580, 440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(QStringLiteral("Held Sales"), this);
    title->setObjectName(QStringLiteral("heldSalesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeHeldSalesButton"));
    close->setAutoDefault(false);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_empty = new EmptyStateView(QStringLiteral("pause.circle"), QStringLiteral("No held sales"),
                                 QStringLiteral("Sales you hold from the POS workspace appear here to recall later."), m_stack);
    m_empty->setObjectName(QStringLiteral("heldSalesEmptyState"));
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("heldSalesList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);

    connect(close, &QPushButton::clicked, this, &HeldSalesView::closeRequested);
    connect(m_heldSales, &LiveQueryBase::resultsChanged, this, &HeldSalesView::rebuild);
    rebuild();
}

void HeldSalesView::reject() { emit closeRequested(); }

void HeldSalesView::rebuild()
{
    const std::vector<HeldSale*>& held = m_heldSales->results();
    m_stack->setCurrentWidget(held.empty() ? static_cast<QWidget*>(m_empty) : m_scroll);
    // The old list may hold the button that started this: it goes later.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_list = new QWidget;
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(16, 0, 16, 0);
    rows->setSpacing(0);
    for (HeldSale* sale : held) {
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("heldSaleRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 10, 0, 10);
        h->setSpacing(10);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* label = new QLabel(sale->label(), row);
        label->setObjectName(QStringLiteral("heldSaleLabel"));
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        text->addWidget(label);
        text->addWidget(heldSalesCaption(POSWorkspaceModel::heldSaleDetail(*sale), QStringLiteral("heldSaleDetail"),
                                         QPalette::PlaceholderText, row));
        if (!sale->note().isEmpty())
            text->addWidget(heldSalesCaption(sale->note(), QStringLiteral("heldSaleNote"), QPalette::PlaceholderText, row));
        h->addLayout(text, 1);
        auto* amount = new QLabel(POSWorkspaceModel::heldSaleAmount(*sale), row);
        amount->setObjectName(QStringLiteral("heldSaleAmount"));
        h->addWidget(amount);
        auto* recall = new QPushButton(QStringLiteral("Recall"), row);
        recall->setObjectName(QStringLiteral("recallHeldSaleButton"));
        recall->setAutoDefault(false);
        QFont prominent = recall->font();
        prominent.setBold(true);
        recall->setFont(prominent);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), row);
        cancel->setObjectName(QStringLiteral("cancelHeldSaleButton"));
        cancel->setAutoDefault(false);
        h->addWidget(recall);
        h->addWidget(cancel);
        connect(recall, &QPushButton::clicked, this, [this, sale] { emit recallRequested(sale); });
        connect(cancel, &QPushButton::clicked, this, [this, sale] { emit cancelRequested(sale); });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    m_scroll->setWidget(m_list);
}
