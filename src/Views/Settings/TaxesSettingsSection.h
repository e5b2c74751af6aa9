#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class MessagePresenter;
class MessageLabel;
class QComboBox;
class QVBoxLayout;
class Tax;
class TaxGroup;
class TaxesSettingsModel;

// The tax editor: one row per tax (name, rate, how it is charged, delete), one block per group
// (name, total, product count, move products, delete, and a tick per tax), the group new products
// get, and the result of the last move. Rows follow the store; a row being typed in stays the
// same widget while the lists change around it.
class TaxesSettingsSection : public QWidget {
    Q_OBJECT
public:
    // Deletions are confirmed through the presenter; without one nothing is deleted.
    TaxesSettingsSection(TaxesSettingsModel& model, MessagePresenter* presenter, QWidget* parent = nullptr);

    // Sets every control from the model.
    void refresh();

private:
    struct TaxRow;
    struct GroupBlock;
    TaxRow* taxRow(Tax* tax);
    GroupBlock* groupBlock(TaxGroup* group);
    void fillGroupBlock(GroupBlock& block, TaxGroup& group, const std::vector<Tax*>& taxes, const std::vector<TaxGroup*>& groups);
    void askToDeleteTax(const QUuid& id);
    void askToDeleteGroup(const QUuid& id);
    Tax* taxWithId(const QUuid& id) const;
    TaxGroup* groupWithId(const QUuid& id) const;

    TaxesSettingsModel& m_model;
    MessagePresenter* m_presenter;
    QVBoxLayout* m_taxRows;
    QVBoxLayout* m_groupBlocks;
    QComboBox* m_defaultGroup;
    MessageLabel* m_result;
    MessageLabel* m_error;
    QHash<QUuid, TaxRow*> m_taxRowsById;
    QHash<QUuid, GroupBlock*> m_groupBlocksById;
    bool m_refreshing = false;
};
