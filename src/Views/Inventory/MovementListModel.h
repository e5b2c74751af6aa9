#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <vector>

class InventoryMovement;

// One product's stock history as list rows for MovementRowDelegate. It keeps a copy of what each
// movement shows, not the movement, and writes a row's texts only when the row is read, so a
// best seller's long history opens quickly.
class MovementListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MovementListModel(QObject* parent = nullptr);

    // The movements in the order given.
    void setMovements(const std::vector<InventoryMovement*>& movements);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Rows are shown, never chosen.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        QString typeRaw;
        QString reason;
        QString costLine;
        double quantityChange = 0;
        double stockAfter = 0;
        QDateTime timestamp;
    };
    std::vector<Row> m_rows;
};
