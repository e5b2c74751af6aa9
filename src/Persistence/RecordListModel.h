#pragma once

#include "Persistence/LiveQuery.h"

#include <QAbstractListModel>
#include <functional>
#include <type_traits>

// A list model over a live query: one row per record, its text given by the caller. Each change of
// the results resets the model; the selection is kept by record, not by row.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using DisplayText = std::function<QString(const Record&)>;
    enum Role { RecordIdRole = Qt::UserRole + 1 };

    RecordListModel(LiveQueryBase& query, DisplayText displayText, QObject* parent = nullptr);
    template <class T>
    RecordListModel(LiveQuery<T>& query, std::type_identity_t<std::function<QString(const T&)>> displayText, QObject* parent = nullptr)
        : RecordListModel(static_cast<LiveQueryBase&>(query),
                          [text = std::move(displayText)](const Record& r) { return text(static_cast<const T&>(r)); }, parent)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // None outside the rows.
    Record* recordAt(int row) const;
    template <class T> T* recordAt(int row) const { return static_cast<T*>(recordAt(row)); }
    // -1 when the record is not (or no longer) listed.
    int indexOf(const Record* record) const;

    // The selected record, followed across refreshes; cleared when it leaves the list.
    void setSelectedRecord(Record* record);
    Record* selectedRecord() const { return m_selected; }
    int selectedRow() const { return indexOf(m_selected); }

signals:
    // After a refresh (or a new selection): the selected record's row now, -1 for none.
    void selectedRowChanged(int row);

private:
    void reload();

    LiveQueryBase& m_query;
    DisplayText m_displayText;
    std::vector<Record*> m_rows;
    Record* m_selected = nullptr;
};
