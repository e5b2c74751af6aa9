#include "ViewModels/ListDetailViewModel.h"

#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/EditsInPlace.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"

ListDetailViewModel::ListDetailViewModel(AppEnvironment* environment, QStringList watchedTypes, QObject* parent)
    : QObject(parent), m_environment(environment),
      m_watch(new StoreWatch(environment ? &environment->modelContext() : nullptr, std::move(watchedTypes),
                             [this](const QStringList& changed) { reread(changed); }, this)),
      m_rows(new RecordTableModel([this](const Record& r, int column, int role) { return rowData(r, column, role); }, this)), m_shown(new RecordFilterModel(m_rows, this))
{
    m_shown->setAccepts([this](const Record& r) { return matchesSearch(r); });
    if (m_environment)
        m_environment->editsInPlace().hold(this, [this] { return leave(); }, [this] { return saveTyped(); }, [this] { return dropRefused(); });
}

ListDetailViewModel::~ListDetailViewModel()
{
    if (m_environment)
        m_environment->editsInPlace().release(this);
}

QAbstractItemModel* ListDetailViewModel::listModel() const { return m_shown; }

void ListDetailViewModel::refresh() { reread(m_watch->typeNames()); }

void ListDetailViewModel::reread(const QStringList& changed)
{
    if (m_environment) {
        try {
            read(m_environment->modelContext(), changed);
        } catch (const StoreError& e) {
            forgetRecords();
            setError(e.message());
        }
    }
    // Deleted elsewhere (or a blank new record removed on leaving it): the detail closes.
    if (m_selectedID && !selectedRecord()) {
        forgetHeldText();
        m_refused.clear();
        m_edits.clear();
        m_newID.reset();
        m_selectedID.reset();
        selectionMoved();
    }
    emit listChanged();
    emit selectionChanged();
}

void ListDetailViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_shown->refilter();
    emit listChanged();
}

void ListDetailViewModel::select(const std::optional<QUuid>& id)
{
    const std::optional<QUuid> chosen = id && !id->isNull() ? id : std::nullopt;
    if (m_selectedID == chosen)
        return;
    if (!leave())
        return;
    moveSelection(chosen);
}

void ListDetailViewModel::moveSelection(const std::optional<QUuid>& chosen)
{
    forgetHeldText();
    m_refused.clear();
    m_edits.clear();
    m_newID.reset();
    m_selectedID = chosen;
    selectionMoved();
    emit selectionChanged();
}

bool ListDetailViewModel::leave()
{
    Record* record = selectedRecord();
    if (!m_environment || !record)
        return true;
    // A new record with refused text typed into it is not blank.
    if (m_newID == m_selectedID && !holdsText() && m_refused.isEmpty() && isBlankRecord(*record))
        return removeBlankNew(*record);
    return saveTyped();
}

bool ListDetailViewModel::saveTyped()
{
    if (!m_environment || !selectedRecord() || (m_edits.isEmpty() && !holdsText() && m_refused.isEmpty()))
        return true;
    if (save())
        return true;
    // After a failed save the detail shows what the store holds, typed text included, so trying
    // again goes; text refused by a check stays in its field to be corrected.
    const bool refused = !checkBeforeSave().isEmpty();
    if (!refused)
        forgetHeldText();
    emit selectionChanged();
    if (refused)
        emit leaveRefused();
    return false;
}

std::vector<EditsInPlace::Dropped> ListDetailViewModel::dropRefused()
{
    std::vector<EditsInPlace::Dropped> dropped;
    if (!selectedRecord())
        return dropped;
    const QString record = recordTitle();
    dropRefusedText(record, dropped);
    for (const RefusedEntries::Held& held : m_refused.held())
        dropped.push_back({record, fieldTitle(held.field.name), held.text, held.message});
    if (dropped.empty())
        return dropped;
    m_refused.clear();
    // The fields show what the store holds again, with no message for what went.
    refusalTaken();
    emit selectionChanged();
    return dropped;
}

bool ListDetailViewModel::removeBlankNew(Record& record)
{
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    try {
        deleteRecord(context, record);
        unit.commit();
    } catch (const StoreError& e) {
        unit.rollback();
        // It stays as any record does, and leaving it again goes.
        m_newID.reset();
        setError(e.message());
        emit selectionChanged();
        return false;
    }
    // Gone from the store, it is chosen no more.
    moveSelection(std::nullopt);
    return true;
}

Record* ListDetailViewModel::selectedRecord() const { return m_selectedID ? m_rows->recordAt(m_rows->rowOf(*m_selectedID)) : nullptr; }

void ListDetailViewModel::addNew()
{
    if (!m_environment)
        return;
    // What was typed into the chosen record is saved first, so New's save writes nothing else.
    if (!leave())
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    QUuid created;
    try {
        created = createRecord(context);
        unit.commit();
    } catch (const StoreError& e) {
        unit.rollback();
        setError(e.message());
        return;
    }
    clearError();
    // The new row is selected now, not when the store's announcement comes.
    refresh();
    moveSelection(created);
    m_newID = created;
}

void ListDetailViewModel::editSelected(const std::function<std::function<void()>()>& keep, const std::function<void(Record&)>& change,
                                       bool saveNow)
{
    Record* record = selectedRecord();
    if (!record)
        return;
    m_edits.remember(record, keep);
    change(*record);
    recheckError();
    if (saveNow)
        save();
}

bool ListDetailViewModel::save()
{
    if (!m_environment)
        return true;
    const QString refused = checkBeforeSave();
    if (!refused.isEmpty()) {
        saveRefused();
        tellRefusal(refused);
        return false;
    }
    takeHeldText();
    try {
        // A failed save puts back only this screen's edits; the record shows what the store holds.
        m_edits.save(m_environment->modelContext());
    } catch (const StoreError& e) {
        setError(e.message());
        return false;
    }
    forgetHeldText();
    clearError();
    return true;
}

void ListDetailViewModel::saveAndClose()
{
    if (save())
        moveSelection(std::nullopt);
    else if (!checkBeforeSave().isEmpty())
        emit leaveRefused();
}

void ListDetailViewModel::closeDetail() { select(std::nullopt); }

void ListDetailViewModel::deleteRecord(ModelContext& context, Record& record) { context.remove(&record); }

void ListDetailViewModel::deleteSelected()
{
    Record* record = selectedRecord();
    if (!record || !m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    try {
        deleteRecord(context, *record);
        unit.commit();
    } catch (const StoreError& e) {
        unit.rollback();
        setError(e.message());
        return;
    }
    m_edits.forget(record);
    forgetHeldText();
    clearError();
    moveSelection(std::nullopt);
}

void ListDetailViewModel::setError(const QString& message, std::function<bool()> stillWrong)
{
    const bool changed = m_error.text() != message;
    m_error.set(message, std::move(stillWrong));
    if (changed)
        emit errorChanged();
}

void ListDetailViewModel::clearError() { setError(QString()); }

void ListDetailViewModel::tellRefusal(const QString& message)
{
    m_error.set(message, [this] { return !checkBeforeSave().isEmpty(); });
    // Told at its field, the message may be new there even when it reads as the last one.
    emit errorChanged();
}

QString ListDetailViewModel::bandMessage() const
{
    return toldAtAField(errorMessage()) ? QString() : errorMessage();
}

void ListDetailViewModel::recheckError()
{
    if (m_error.recheck())
        emit errorChanged();
}

void ListDetailViewModel::refuseTyped(const RefusedField& field, const QString& text, const QString& message)
{
    if (!selectedRecord())
        return;
    m_refused.refuse(field, text, message);
    tellRefusal(message);
    // The field shows what was typed, with the message.
    emit selectionChanged();
}

bool ListDetailViewModel::takeTyped(const RefusedField& field)
{
    if (!m_refused.take(field))
        return false;
    refusalTaken();
    return true;
}

void ListDetailViewModel::refusalTaken()
{
    // Another refusal still held keeps the record here: its message stands now.
    if (const QString still = checkBeforeSave(); !still.isEmpty() && errorMessage() != still)
        m_error.set(still, [this] { return !checkBeforeSave().isEmpty(); });
    else
        m_error.recheck();
    // The field's own message went, even where the screen's reads the same.
    emit errorChanged();
}
