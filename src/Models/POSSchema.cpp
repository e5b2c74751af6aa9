/*
 * Assembles the store's schema once: a list of every record type's entity descriptor plus the
 * schema version. Each descriptor is a function-local static built on its first entityDescriptor()
 * call. The schema holds pointers to those statics, which live until the program ends, so the list
 * stays valid for every caller of all().
 */
#include "Models/POSSchema.h"

#include "Models/AppSettings.h"
#include "Models/AuditEntry.h"
#include "Models/CashMovement.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/CustomerPayment.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/SignInLock.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/TillShift.h"
#include "Models/User.h"

// The version moves with every change of the tables (a column or table added moves the minor), so
// a release older than the file refuses it rather than read it short; this release brings an older
// file up to it. 1.1.0: sale lines keep their share of their sale.
const Schema& POSSchema::all()
{
    // Built on the first call only; the language makes this initialisation thread-safe, and later
    // calls return the same object. The three numbers after the list are the version named in the
    // comment above, 1.1.0, so a table change means moving them here. Some entries, such as
    // PurchaseOrderLine, are declared in another type's header.
    static const Schema schema{{
                                   &User::entityDescriptor(),
                                   &Category::entityDescriptor(),
                                   &Product::entityDescriptor(),
                                   &Customer::entityDescriptor(),
                                   &Sale::entityDescriptor(),
                                   &SaleItem::entityDescriptor(),
                                   &Payment::entityDescriptor(),
                                   &InventoryMovement::entityDescriptor(),
                                   &TillShift::entityDescriptor(),
                                   &CashMovement::entityDescriptor(),
                                   &HeldSale::entityDescriptor(),
                                   &HeldSaleItem::entityDescriptor(),
                                   &AppSettings::entityDescriptor(),
                                   &Supplier::entityDescriptor(),
                                   &CustomerPayment::entityDescriptor(),
                                   &LoyaltyEntry::entityDescriptor(),
                                   &Tax::entityDescriptor(),
                                   &TaxGroup::entityDescriptor(),
                                   &PurchaseOrder::entityDescriptor(),
                                   &PurchaseOrderLine::entityDescriptor(),
                                   &AuditEntry::entityDescriptor(),
                                   &StaffMember::entityDescriptor(),
                                   &Appointment::entityDescriptor(),
                                   &SignInLock::entityDescriptor(),
                               },
                               1,
                               1,
                               0};
    return schema;
}
