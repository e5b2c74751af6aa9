#pragma once

#include <QDialog>

class NewNamedRecordViewModel;
class MessageLabel;
class QLineEdit;
class QVBoxLayout;

// A small modal sheet that creates one record from a typed name: a bold title, the name field,
// the sheet's own lines, the message in red, then Cancel and the create button. It never closes
// itself: the presenting screen closes it when it reports a creation or `cancelled`.
class NewNamedRecordSheet : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;          // "New Category"
        QString placeholder;    // "Category name"
        QString createCaption;  // "Create Category"
        QString objectStem;     // "Category": newCategorySheet, categoryNameField, categoryErrorLabel, createCategoryButton
    };

    // Creates the record (the create button and Return in the name field).
    void create();

    // Escape and the window's close button report a cancel instead of closing.
    void reject() override;

signals:
    void cancelled();

protected:
    // Takes ownership of the view model.
    NewNamedRecordSheet(NewNamedRecordViewModel* viewModel, const Texts& texts, QWidget* parent);

    NewNamedRecordViewModel& namedViewModel() const { return *m_viewModel; }
    // Where the sheet's own lines go, between the name field and the message.
    QVBoxLayout* extraLines() const { return m_extra; }
    // Runs the view model's creation with the name as typed and reports the new record.
    virtual void createRecord() = 0;

private:
    void showError(const QString& message);

    NewNamedRecordViewModel* m_viewModel;
    QLineEdit* m_name;
    QVBoxLayout* m_extra;
    MessageLabel* m_error;
};
