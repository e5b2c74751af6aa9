#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <vector>

class ModelContext;
class User;
class Customer;
class TillShift;
class Product;
class Sale;

namespace Bench {

// Wall-clock time of a stretch of code.
class Stopwatch {
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double milliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }
    void restart() { m_start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_start;
};

double median(std::vector<double> values);
// Peak resident memory of this process so far, in MiB.
double peakMemoryMiB();

// What the till hands over when it completes a sale.
struct SaleLineInput {
    Product* product = nullptr;
    double quantity = 1;
    double lineDiscount = 0;
};
struct PaymentInput {
    int method = 0;  // PaymentMethodType
    double share = 1; // part of the total this tender pays
};
struct CompletedSaleInput {
    QString invoiceNumber;
    User* cashier = nullptr;
    Customer* customer = nullptr;
    TillShift* shift = nullptr;
    std::vector<SaleLineInput> lines;
    std::vector<PaymentInput> payments;
};

struct WrittenSale {
    Sale* sale = nullptr;
    int records = 0;     // inserted or changed
    double cashTaken = 0; // what the cash tenders add to the drawer
};

// Writes a completed, tax-exclusive sale the way checkout does: the sale with its totals, one line
// and one stock deduction per cart line, the payments, and the products' new stock. Does not save.
WrittenSale writeCompletedSale(ModelContext& ctx, const CompletedSaleInput& input);

// The newest sale's time in a store file, read with a connection of its own (a bench's "today");
// invalid when the file cannot be read or holds no sales.
QDateTime newestSaleTime(const QString& path);

// "INV-" + yyyyMMdd + "-" + the sequence with at least four digits.
QString invoiceNumber(const QDateTime& when, qint64 sequence);

} // namespace Bench
