#pragma once

#include "Services/EditsInPlace.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/RefusedEntries.h"
#include "ViewModels/UnsavedEdits.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class AppEnvironment;
class ModelContext;
class QAbstractItemModel;
class Record;
class RecordFilterModel;
class StoreWatch;

// The common ground of a list-and-detail screen (customers, suppliers, staff): the records as rows
// of a RecordTableModel with a search over them, the selected record by id, its fields edited in
// place and saved, a failed save shown with this screen's own edits put back, New and Delete, and
// a refresh whenever the store changes one of the watched record types. A screen derives from
// ListDetailOf<T> (below), names the types it watches, and gives its fetch, its search, its row
// texts, how to put a record's fields back, how to make a new one, when one is still blank and (if
// more than removing it) how to delete one. ListDetailView is the matching frame on screen.
//
// What is typed into the chosen record is saved when the person leaves it (leave()): choosing
// another record or New here, and — through the environment's EditsInPlace, which the view model
// holds while it lives — showing another section, signing out, switching store or quitting. So the
// list never shows a value the store does not hold, and no unrelated save writes it.
//
// A field check that must pass before saving (an e-mail address) goes in checkBeforeSave(): the
// save is refused with its message, which goes by itself once the field is corrected. A field
// whose text must not reach the record before it passes (a typed address, TypedEmail) waits
// outside it: takeHeldText() and forgetHeldText() move it in and drop it. A number the field
// refuses (refuseTyped()) stays in it the same way, never reaching the record: until it is
// corrected or put back (takeTyped()), saves are refused with its message and the record is not
// left, and leaving names it with leaveRefused() so the screen gives that field the keyboard.
// Each field's refusal stands under that field (fieldMessage()); the screen's own message
// (bandMessage()) tells the rest: a failed save, New or delete.
class ListDetailViewModel : public QObject {
    Q_OBJECT
public:
    ~ListDetailViewModel() override;

    // The rows as a list shows them, searched: a ListPane's model.
    QAbstractItemModel* listModel() const;
    RecordTableModel& rows() const { return *m_rows; }

    // Reads everything again, as after a change of every watched type.
    void refresh();

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // None, or a record that may be hidden by the search.
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    // Leaves the chosen record first; when that fails the record stays chosen (selectionChanged()
    // tells the list so). A null id selects none.
    void select(const std::optional<QUuid>& id);
    // Looked up among all records, so a search does not hide it; none when gone.
    Record* selectedRecord() const;

    // Leaves the chosen record, then makes a new one, saved on its own and selected; a failure is
    // shown and changes nothing more.
    void addNew();
    // Saves the pending edits; true when saved. A failure is shown and puts back this screen's
    // edits since the last save, so the detail shows what the store holds.
    bool save();
    // Save, then close the detail when it was saved; a new record saved so is kept, blank or not.
    void saveAndClose();
    // Leaves the record and shows none.
    void closeDetail();
    // Before the person leaves the chosen record: saves what was typed into it, or removes it when
    // New made it and it is still blank. False when that failed: the message is shown, the
    // detail shows what the store holds (a refused field keeps its text to be corrected) and the
    // record stays chosen, so leaving again goes.
    bool leave();
    // Before an act that saves the store itself (a payment or points for the chosen record, a
    // backup through EditsInPlace): saves what was typed into it on its own, so that act's save
    // writes nothing typed here. False, as for leave(), when that failed.
    bool saveTyped();
    // For an end nobody can be asked about (held in EditsInPlace): what the chosen record's fields
    // refused is put back, each value told in the list, so that leave() saves the rest of what was
    // typed into it.
    std::vector<EditsInPlace::Dropped> dropRefused();
    // Deletes the selected record and closes the detail; a failure is shown and changes nothing.
    void deleteSelected();
    // The question (the confirmation's title) and the text asked before deleteSelected(); a
    // screen that deletes gives both.
    virtual QString deleteQuestion() { return QString(); }
    virtual QString deleteMessage() { return QString(); }

    // The last failure's message, a refusal included; empty otherwise.
    const QString& errorMessage() const { return m_error.text(); }
    // The field whose typed text is refused, which gets the keyboard when leaving is refused.
    virtual std::optional<RefusedField> refusedField() const { return m_refused.first(); }
    // What the field of that name refused, shown right under it while it holds that; else empty.
    // The screen shows it under every field that may refuse.
    virtual QString fieldMessage(const QString& field) const { return m_refused.message({field}); }
    // The screen's own message: the last failure, unless it is a refusal a field tells under itself.
    QString bandMessage() const;

signals:
    // The rows were read again, or the search changed.
    void listChanged();
    // Another record was chosen, or what the chosen one shows may have changed: the detail shows
    // it again (a field keeps its text while it reads the same).
    void selectionChanged();
    // errorMessage(), bandMessage() or a field's message changed.
    void errorChanged();
    // Leaving the chosen record, or saving what was typed into it, was refused for text a field
    // refused (refusedField()).
    void leaveRefused();

protected:
    ListDetailViewModel(AppEnvironment* environment, QStringList watchedTypes, QObject* parent);

    AppEnvironment* environment() const { return m_environment; }

    // Reads what the screen shows and hands the records to rows(); `changed` names the watched
    // types that changed. Throws the store's error.
    virtual void read(ModelContext& context, const QStringList& changed) = 0;
    // After a failed read: no records.
    virtual void forgetRecords() = 0;
    virtual bool matchesSearch(const Record& record) const = 0;
    // What a row's cell shows (RecordTableModel's roles); the row texts are compared, a costly
    // badge is declared live (see rows()).
    virtual QVariant rowData(const Record& record, int column, int role) = 0;
    // Makes the new record (saved by the caller) and gives its id.
    virtual QUuid createRecord(ModelContext& context) = 0;
    // Removes the record (saved by the caller); a screen detaches what must outlive it first.
    virtual void deleteRecord(ModelContext& context, Record& record);
    // A message refusing the save while a field must be corrected: by default the first held by
    // refuseTyped().
    virtual QString checkBeforeSave() const { return m_refused.firstMessage(); }
    // Puts text that waits outside the record, when fit, into the selected record as an unsaved
    // edit: after checkBeforeSave() passed, and before another record is chosen.
    virtual void takeHeldText() {}
    // Drops what waits outside the record: once saved, and once another record (or none) is
    // chosen. After a failed save it waits on, so the field still shows what was typed.
    virtual void forgetHeldText() {}
    // Another record (or none) is selected now.
    virtual void selectionMoved() {}
    // Whether text waits outside the record (see takeHeldText()).
    virtual bool holdsText() const { return false; }
    // A save was refused with checkBeforeSave()'s message: what it refused is told at its field
    // from now on.
    virtual void saveRefused() {}
    // Whether a field tells this message under itself (fieldMessage()).
    virtual bool toldAtAField(const QString& message) const { return m_refused.tells(message); }
    // Whether the record holds no more than New gave it: see ListDetailOf<T>::isBlank().
    virtual bool isBlankRecord(const Record&) const { return false; }
    // The chosen record as a person knows it, "customer “Kofi”" (see EditsInPlace::recordTitle()),
    // and a field that refuses, by its RefusedField name, as the screen names it: what the log says
    // of a value put back by dropRefused().
    virtual QString recordTitle() const { return QStringLiteral("the chosen record"); }
    virtual QString fieldTitle(const QString& field) const { return field; }
    // Puts back text waiting outside the record (see takeHeldText()) that checkBeforeSave() refuses,
    // told in `dropped` as of `record`.
    virtual void dropRefusedText(const QString&, std::vector<EditsInPlace::Dropped>&) {}

    // Writes into the selected record: `keep`, called the first time the record is edited since
    // the last save, gives how to put its stored fields back. `saveNow` saves at once.
    void editSelected(const std::function<std::function<void()>()>& keep, const std::function<void(Record&)>& change, bool saveNow);
    // `stillWrong` lets the message go by itself once the fault is corrected.
    void setError(const QString& message, std::function<bool()> stillWrong = {});
    void clearError();
    // Lets a message set with a check go once the check passes; the record's own edits do this
    // by themselves, text held outside the record calls it as it changes.
    void recheckError();
    // The field refused what was typed into the selected record: it keeps the text, shown with
    // the message, and nothing of it reaches the record.
    void refuseTyped(const RefusedField& field, const QString& text, const QString& message);
    // The field took what was typed, or was put back: its refusal goes (and its message, once
    // nothing else is refused). True when one was held.
    bool takeTyped(const RefusedField& field);
    // What the field shows: the text it refused, else the stored text.
    QString typedText(const RefusedField& field, const QString& stored) const { return m_refused.text(field, stored); }
    // A refusal went (its field corrected or put back): the message names the first one still
    // held, or goes once none is.
    void refusalTaken();

private:
    // Shows a refusal's message, which goes by itself once nothing is refused.
    void tellRefusal(const QString& message);

    void reread(const QStringList& changed);
    // Chooses the record (or none) without leaving the one chosen: it was left, or is gone.
    void moveSelection(const std::optional<QUuid>& chosen);
    bool removeBlankNew(Record& record);

    AppEnvironment* m_environment;
    StoreWatch* m_watch;
    RecordTableModel* m_rows;
    RecordFilterModel* m_shown;
    QString m_searchText;
    std::optional<QUuid> m_selectedID;
    // The record New made, while it is chosen: removed when it is left blank.
    std::optional<QUuid> m_newID;
    UnsavedEdits m_edits;
    RefusedEntries m_refused;
    ValidationMessage m_error;
};

// A list-and-detail view model over records of type T, sorted as fetch() gives them. Its record-
// typed parts are compiled once, where T is complete: the screen's header declares
// `extern template class ListDetailOf<T>;` and its source file `template class ListDetailOf<T>;`
// (a header that only names T then never instantiates them).
template <class T> class ListDetailOf : public ListDetailViewModel {
public:
    const std::vector<T*>& records() const { return m_records; }
    T* selected() const { return static_cast<T*>(selectedRecord()); }

protected:
    using ListDetailViewModel::ListDetailViewModel;

    // The records, sorted as listed.
    virtual std::vector<T*> fetch(ModelContext& context) = 0;
    // What else the detail shows, read after the records.
    virtual void readMore(ModelContext&, const QStringList&) {}
    virtual bool matches(const T& record, const QString& search) const = 0;
    virtual QVariant cell(const T& record, int column, int role) = 0;
    // How to put the record's stored fields back after a failed save.
    virtual std::function<void()> keepFields(T& record) const = 0;
    // Whether a record New made holds nothing more than New gave it (its name, or none): left so,
    // it is removed. Never, by default.
    virtual bool isBlank(const T&) const { return false; }

    template <class F> void edit(F&& change, bool saveNow)
    {
        editSelected([this] { return keepFields(*selected()); }, [&](Record& r) { change(static_cast<T&>(r)); }, saveNow);
    }

private:
    void read(ModelContext& context, const QStringList& changed) final;
    void forgetRecords() final;
    bool matchesSearch(const Record& record) const final;
    QVariant rowData(const Record& record, int column, int role) final;
    bool isBlankRecord(const Record& record) const final;

    std::vector<T*> m_records;
};

template <class T> void ListDetailOf<T>::read(ModelContext& context, const QStringList& changed)
{
    m_records = fetch(context);
    readMore(context, changed);
    rows().setRecords(m_records);
}

template <class T> void ListDetailOf<T>::forgetRecords()
{
    m_records.clear();
    rows().setRecords(m_records);
}

template <class T> bool ListDetailOf<T>::matchesSearch(const Record& record) const
{
    return matches(static_cast<const T&>(record), searchText());
}

template <class T> QVariant ListDetailOf<T>::rowData(const Record& record, int column, int role)
{
    return cell(static_cast<const T&>(record), column, role);
}

template <class T> bool ListDetailOf<T>::isBlankRecord(const Record& record) const
{
    return isBlank(static_cast<const T&>(record));
}
