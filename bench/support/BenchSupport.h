#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class AppEnvironment;
class ModelContainer;
class ModelContext;
class SessionStore;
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

// The longest the event loop of this thread went without turning, ticked by a precise timer
// every `intervalMs` from the ticker's making: the longest the window would not have answered.
class StallTicker {
public:
    explicit StallTicker(int intervalMs = 2);
    ~StallTicker();
    StallTicker(const StallTicker&) = delete;
    StallTicker& operator=(const StallTicker&) = delete;

    // Counts the stretch up to now, as a tick would (a stall at the very end included).
    void tick();
    // Starts a stretch afresh, not counting the time before it.
    void resume();
    qint64 longestMs() const;

private:
    struct Ticking;
    std::unique_ptr<Ticking> m_ticking;
};

// A store file opened as the application opens it and someone signed in: the maintenance every
// opening runs, the environment with its session (settings and open till shift read as the
// window appears), and the first user, or the first administrator, signed in. user() is null,
// and nobody signed in, when the store has no such person.
class SignedInStore {
public:
    enum class Person { anyone, administrator };
    SignedInStore(const QString& path, Person who);
    ~SignedInStore();
    SignedInStore(const SignedInStore&) = delete;
    SignedInStore& operator=(const SignedInStore&) = delete;

    ModelContext& context() const;
    AppEnvironment& environment() const { return *m_environment; }
    SessionStore& session() const { return *m_session; }
    User* user() const { return m_user; }
    // The session's till shift: the one open in the store, or one opened now by the person signed in.
    TillShift* openTill(double openingFloat = 100);

private:
    // In this order, so that the session goes first, then the environment naming it, then the store.
    std::unique_ptr<ModelContainer> m_container;
    std::unique_ptr<AppEnvironment> m_environment;
    std::unique_ptr<SessionStore> m_session;
    User* m_user = nullptr;
};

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
