#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <initializer_list>

class AppEnvironment;
class EmptyStateView;
class ListDetailViewModel;
class ListPane;
class MessageLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The texts and object names of a list-and-detail screen.
struct ListDetailTexts {
    QString screenName;  // the screen's object name, "suppliersView"
    QString title;       // "Suppliers"
    QString listName;    // "supplierList"
    QString noRecordsSymbol;
    QString noRecordsName;
    QString noRecordsTitle;
    QString noRecordsMessage;
    QString searchName;
    QString searchPlaceholder;
    QString newName;
    QString newTitle;
    QString noSelectionSymbol;
    QString noSelectionName;
    QString noSelectionTitle;
    QString noSelectionMessage;
    QString detailName;   // the detail's scrolled widget
    QString errorName;    // the error label
    int detailMinimumWidth = 380;
};

// The frame of a list-and-detail screen over a ListDetailViewModel (customers, suppliers, staff):
// the view model's own message (a failed save, New or delete) above a split with, on the left, a
// search field and a New button over a ListPane of the view model's rows (RecordRowDelegate), and
// on the right the selected record's detail in a scroll area, or a placeholder while none is
// selected. The frame wires the search, New, a person's choice in the list, the selection, the
// messages and Save; the screen builds its fields into detailColumn() (placing saveButton() where
// it belongs, and under each field that may refuse its message: refusableField()), connects them
// to its view model, and writes them in showDetail().
//
//     SuppliersView::SuppliersView(AppEnvironment* env, QWidget* parent)
//         : ListDetailView(new SuppliersViewModel(env), suppliersTexts(), parent) { ...fields...; start(); }
//     void SuppliersView::showDetail() { Supplier* s = viewModel().selected(); keepText(m_name, s->name()); ... }
class ListDetailView : public QWidget {
    Q_OBJECT
public:
    // Leaves the chosen record, should the screen go without being left (the application ending).
    ~ListDetailView() override;

    ListPane* listPane() const { return m_listPane; }

protected:
    // Takes the view model as its child.
    ListDetailView(ListDetailViewModel* viewModel, const ListDetailTexts& texts, QWidget* parent);

    ListDetailViewModel& listViewModel() const { return *m_base; }
    QWidget* detail() const { return m_detail; }
    // The detail's column: its groups go here, then a stretch.
    QVBoxLayout* detailColumn() const { return m_column; }
    // Save, then close the detail (saveAndClose), with this object name.
    QPushButton* saveButton(const QString& objectName);
    // The button asks the view model's delete question with the environment's presenter and
    // deletes the selected record when confirmed.
    void deleteOnConfirm(QPushButton* button, AppEnvironment* environment);
    // Return in these fields saves without closing the detail.
    void saveOnReturn(std::initializer_list<QLineEdit*> fields);
    // The widget of the view model's field of that name (see ListDetailViewModel::refusedField()),
    // which gets the keyboard when leaving is refused for what it refused, and the message right
    // under it (MessageLabel::forField(), MessageLabel::underLastRow()) that tells what it refused
    // (ListDetailViewModel::fieldMessage()); the message above the list leaves that to it.
    void refusableField(const QString& name, QWidget* field, MessageLabel* message);

    // Writes the selected record into the detail's fields; a record is selected. Called when the
    // selection changes and after each refresh (a failed save or delete refreshes).
    virtual void showDetail() = 0;
    // Shows the selected record, or the placeholder without one.
    void refreshDetail();
    // At the end of the screen's constructor, once its detail is built.
    void start();
    // True while showDetail() writes the fields: their change signals then are no edits.
    bool isShowingDetail() const { return m_showing; }

    // Writes the text only when it differs, so a field being typed in keeps its cursor.
    static void keepText(QLineEdit* field, const QString& text);
    static void keepText(QPlainTextEdit* field, const QString& text);

private:
    // The view model's own message above the list, and each field's under it.
    void showMessages();

    struct Refusable {
        QWidget* field;
        MessageLabel* message;
    };

    ListDetailViewModel* m_base;
    ListPane* m_listPane;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    QWidget* m_detail;
    QVBoxLayout* m_column;
    MessageLabel* m_error;
    QHash<QString, Refusable> m_refusable;
    bool m_showing = false;
};
