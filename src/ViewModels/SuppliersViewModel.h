#pragma once

#include "ViewModels/TypedEmail.h"
#include "ViewModels/UnsavedEdits.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <vector>

class AppEnvironment;
class Product;
class Supplier;

// The suppliers screen: every supplier by name, a search, the selected supplier edited in place,
// how many products name it, a new supplier with one click, and deleting. Edits are saved as the
// screen says; a failed save is shown and undoes this screen's own unsaved edits.
class SuppliersViewModel : public QObject {
    Q_OBJECT
public:
    explicit SuppliersViewModel(AppEnvironment* environment, QObject* parent = nullptr);

    // Reads the suppliers (by name) and the products again.
    void refresh();
    const std::vector<Supplier*>& suppliers() const { return m_suppliers; }

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // Suppliers whose name or e-mail holds the search ignoring case, or whose phone holds it as typed.
    std::vector<Supplier*> filtered() const;

    const QUuid& selectedSupplierID() const { return m_selectedSupplierID; }
    void select(const QUuid& id);
    // Looked up among all suppliers; none when gone.
    Supplier* selected() const;

    // Products whose supplier text is the supplier's name but for letter case. A supplier with
    // an empty name claims no product.
    int productCount(const Supplier& supplier) const;
    QString productCountText(const Supplier& supplier) const;
    QString deleteMessage(const Supplier& supplier) const;
    // The row's second line: the phone, else the e-mail.
    static QString rowDetail(const Supplier& supplier);

    // A saved active supplier named "New Supplier", selected.
    void newSupplier();
    // The detail's fields write into the selected supplier; name and Active save at once, the
    // others with the next save.
    void setName(const QString& text);
    void setPhone(const QString& text);
    // The address goes into the record with the next save, and only when it is nothing or a plain
    // address; until other text is corrected, saves are refused with TypedEmail::message().
    void setEmail(const QString& text);
    // What the e-mail field shows: text refused as an address, else the stored address.
    QString emailFieldText() const;
    void setAddress(const QString& text);
    void setNotes(const QString& text);
    void setActive(bool active);
    // Saves the pending edits; true when saved.
    bool save();
    // Save, then close the detail when it was saved.
    void saveAndClose();
    // Deletes the selected supplier and closes the detail; products keep their supplier text and
    // orders their supplier name.
    void deleteSelected();

    // The last failed save's message; empty otherwise.
    const QString& errorMessage() const { return m_errorMessage; }

signals:
    void listChanged();
    void selectionChanged();
    void errorChanged();

private:
    void setError(const QString& message);
    template <class F> void edit(F&& change, bool saveNow);
    // Puts a fit typed address into the selected record, as an unsaved edit.
    void takeTypedEmail();

    AppEnvironment* m_environment;
    std::vector<Supplier*> m_suppliers;
    std::vector<Product*> m_products;
    QString m_searchText;
    QUuid m_selectedSupplierID;
    UnsavedEdits m_edits;
    TypedEmail m_typedEmail;
    QString m_errorMessage;
};
