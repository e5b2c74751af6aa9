#pragma once

#include <QUuid>
#include <QWidget>
#include <vector>

class StaffMember;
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

signals:
    void incrementRequested();
    void decrementRequested();
    void removeRequested();
    void editQuantityRequested();
    void editDiscountRequested();
    void editPriceRequested();
    void staffChosen(StaffMember* staff);

private:
    QUuid m_lineID;
};
