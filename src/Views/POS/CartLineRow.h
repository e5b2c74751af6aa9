#pragma once

#include <QUuid>
#include <QWidget>
#include <vector>

class FlowLayout;
class QAction;
class QColor;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class StaffMember;
class TwoLineLabel;
struct CartLineRowText;

// One line of the cart: its name, unit price with its notes, the quantity controls, the total
// and a menu of the line's other actions. It changes nothing itself: every control sends a signal
// that the cart panel turns into a change of the cart.
class CartLineRow : public QWidget {
    Q_OBJECT
public:
    // `staff` is offered by the "Who?" picker; empty hides it.
    CartLineRow(const QUuid& lineID, const CartLineRowText& text, const std::vector<StaffMember*>& staff, QWidget* parent = nullptr);

    const QUuid& lineID() const { return m_lineID; }
    // Whether `setTexts` can show these: the same kind of quantity control and the same staff offered.
    bool fits(const CartLineRowText& text, const std::vector<StaffMember*>& staff) const;
    // Shows the line's new texts in place; only what changed is touched.
    void setTexts(const CartLineRowText& text);

signals:
    void incrementRequested();
    void decrementRequested();
    void removeRequested();
    void editQuantityRequested();
    void editDiscountRequested();
    void editPriceRequested();
    void staffChosen(StaffMember* staff);

private:
    void showStaff(bool assigned);
    QLabel* showNote(QLabel* note, bool shown, const QString& text, const QString& name, const QColor& colour, QWidget* before);

    QUuid m_lineID;
    bool m_measured = false;
    std::vector<StaffMember*> m_staff;
    bool m_staffAssigned = false;
    FlowLayout* m_details = nullptr;
    TwoLineLabel* m_name = nullptr;
    QLabel* m_unitPrice = nullptr;
    QPushButton* m_staffPicker = nullptr;
    QMenu* m_staffMenu = nullptr;
    QAction* m_staffSeparator = nullptr;
    QAction* m_nobody = nullptr;
    QLabel* m_priceChanged = nullptr;
    QLabel* m_discountNote = nullptr;
    QPushButton* m_amount = nullptr;
    QLabel* m_quantity = nullptr;
    QLabel* m_total = nullptr;
    QAction* m_quantityAction = nullptr;
};
