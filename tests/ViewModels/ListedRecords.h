#pragma once

#include "ViewModels/ListDetailViewModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <vector>

// The records a list-and-detail screen's list shows, in its order, as a person sees the rows.
template <class T> std::vector<T*> listedRecords(const ListDetailOf<T>& vm)
{
    std::vector<T*> out;
    const QAbstractItemModel* rows = vm.listModel();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QUuid id = rows->index(row, 0).data(RecordTableModel::IdRole).toUuid();
        const auto& records = vm.records();
        const auto it = std::find_if(records.begin(), records.end(), [&id](const T* r) { return r->id() == id; });
        if (it != records.end())
            out.push_back(*it);
    }
    return out;
}
