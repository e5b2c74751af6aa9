#pragma once

#include <QUuid>
#include <QWidget>
#include <optional>

class EmptyStateView;
class QBoxLayout;
class QListWidget;
class QStackedWidget;

// The left pane of a list-and-detail screen: a header row the screen fills, a divider, and the
// list of records or, while it has no rows, a placeholder. Rows carry their record's id; the
// selection is set by id, and only a person's choice is announced.
class ListPane : public QWidget {
    Q_OBJECT
public:
    ListPane(EmptyStateView* placeholder, const QString& listName, QWidget* parent = nullptr);

    // A new row above the divider, 12 points in from the sides and the top, `bottom` from below.
    QBoxLayout* addHeaderRow(int bottom = 12);
    QListWidget* list() const { return m_list; }

    // Empties the list; rows are then added in order and the selection set again.
    void clear();
    void addRow(QWidget* row, const QUuid& id, const QString& accessibleName);
    // Shows the placeholder when no row was added.
    void finishRows();
    // Selects the row of the record, or none when it is not listed.
    void select(const std::optional<QUuid>& id);

signals:
    void chosen(const QUuid& id);

private:
    QBoxLayout* m_top;
    QStackedWidget* m_stack;
    EmptyStateView* m_placeholder;
    QListWidget* m_list;
    bool m_syncing = false;
};
