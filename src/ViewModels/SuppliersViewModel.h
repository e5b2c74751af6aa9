#pragma once

#include "ViewModels/ListDetailWithEmail.h"

#include <QString>
#include <QUuid>
#include <vector>

class AppEnvironment;
class Product;
class RecordFilterModel;
class RecordTableModel;
class Supplier;

extern template class ListDetailOf<Supplier>;
extern template class ListDetailWithEmail<Supplier>;

// The suppliers screen: every supplier by name, a search, the selected supplier edited in place,
// how many products name it, a new supplier with one click, and deleting. Edits are saved as the
// screen says; a failed save is shown and undoes this screen's own unsaved edits.
class SuppliersViewModel : public ListDetailWithEmail<Supplier> {
    Q_OBJECT
public:
    explicit SuppliersViewModel(AppEnvironment* environment, QObject* parent = nullptr);

    const std::vector<Supplier*>& suppliers() const { return records(); }
    // Null when none is selected.
    QUuid selectedSupplierID() const { return selectedID().value_or(QUuid()); }

    // Products whose supplier text is the supplier's name but for letter case. A supplier with
    // an empty name claims no product.
    int productCount(const Supplier& supplier) const;
    QString productCountText(const Supplier& supplier) const;
    QString deleteMessage(const Supplier& supplier) const;
    QString deleteQuestion() override { return QStringLiteral("Delete this supplier?"); }
    // The body names the supplier: a window title is easily missed.
    QString deleteMessage() override;
    // The row's second line: the phone, else the e-mail.
    static QString rowDetail(const Supplier& supplier);

    // A saved active supplier named "New Supplier", selected.
    void newSupplier() { addNew(); }
    // The detail's fields write into the selected supplier; name and Active save at once, the
    // others on Return, with Save or on leaving the supplier.
    void setName(const QString& text);
    void setPhone(const QString& text);
    // setEmail() and emailFieldText(): see ListDetailWithEmail.
    void setAddress(const QString& text);
    void setNotes(const QString& text);
    void setActive(bool active);

protected:
    std::vector<Supplier*> fetch(ModelContext& context) override;
    void readMore(ModelContext& context, const QStringList& changed) override;
    // Name or e-mail holding the search ignoring case, or the phone holding it as typed.
    bool matches(const Supplier& supplier, const QString& search) const override;
    QVariant cell(const Supplier& supplier, int column, int role) override;
    std::function<void()> keepFields(Supplier& supplier) const override;
    QUuid createRecord(ModelContext& context) override;
    // Named "New Supplier" (or nothing), active, with no contact or notes.
    bool isBlank(const Supplier& supplier) const override;
    QString recordTitle() const override;
    QString fieldTitle(const QString& field) const override;

private:
    RecordTableModel* m_products = nullptr;
    // The products naming m_namingName, the supplier name last counted.
    RecordFilterModel* m_naming = nullptr;
    mutable QString m_namingName;
};
