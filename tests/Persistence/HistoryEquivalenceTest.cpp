#include "Persistence/ReadScope.h"
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

// Reads by period and by owner against reads of the whole type: two contexts over one file, one
// that reads history through the indexes (`part`) and one that has loaded the history types whole
// (`whole`), get the same random changes; every query must give both the same records in the same
// order, and the same count and sum, across saves, rollbacks and reopenings.
namespace {

const QDateTime kEquivalenceStart(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);

// One order as planned once and made in both contexts.
struct EquivalenceOrder {
    QUuid id = QUuid::createUuid();
    QString name;
    QDateTime placedAt;
    double total = 0;
    struct Line {
        double quantity = 1;
        int item = 0;
        QUuid returnOf;
    };
    std::vector<Line> lines;
};

class EquivalenceRun {
public:
    // `lanes`: the reading side spreads every read of history it can over that many read lanes.
    explicit EquivalenceRun(unsigned seed, int lanes = 0) : m_rng(seed), m_lanes(lanes)
    {
        ModelContext& c = m_store.ctx();
        for (int i = 0; i < 4; ++i)
            m_items.push_back(c.create<Item>(QStringLiteral("item %1").arg(i))->id());
        for (int i = 0; i < 40; ++i)
            makeOrder(c, planOrder());
        c.save();
        reopenPart();
        openWhole();
    }

    void step(int n)
    {
        const int w = below(100);
        m_log << QStringLiteral("step %1:").arg(n);
        if (w < 30) {
            query();
        } else if (w < 38) {
            aggregate();
        } else if (w < 45) {
            const EquivalenceOrder plan = planOrder();
            m_log << QStringLiteral("insert ") + plan.name;
            change([&](ModelContext& c) { makeOrder(c, plan); });
        } else if (w < 53) {
            const QUuid id = someOrder();
            const QDateTime when = randomDate();
            m_log << QStringLiteral("order %1 dated %2").arg(id.toString(), when.toString(Qt::ISODateWithMs));
            change([&](ModelContext& c) {
                if (Order* o = byId<Order>(c, id))
                    o->setPlacedAt(when);
            });
        } else if (w < 63) {
            const QUuid from = someOrder(), to = someOrder();
            const int pick = below(8);
            const QUuid item = m_items[std::size_t(below(int(m_items.size())))];
            m_log << QStringLiteral("line %1 of %2 to %3, item %4").arg(pick).arg(from.toString(), to.toString(), item.toString());
            change([&](ModelContext& c) {
                Order* a = byId<Order>(c, from);
                if (!a || a->lines().empty())
                    return;
                // By name: the two sides may hold an order's lines in different orders after a save.
                std::vector<Line*> lines = a->lines().toVector();
                std::sort(lines.begin(), lines.end(), [](Line* x, Line* y) { return x->name() < y->name(); });
                Line* line = lines[std::size_t(pick) % lines.size()];
                line->setOrder(pick % 3 == 0 ? nullptr : byId<Order>(c, to));
                line->setItem(byId<Item>(c, item));
            });
        } else if (w < 68) {
            const QUuid id = someOrder();
            const bool wholeOrder = below(3) == 0;
            m_log << QStringLiteral("delete %1 of %2").arg(wholeOrder ? "all" : "a line", id.toString());
            change([&](ModelContext& c) {
                Order* o = byId<Order>(c, id);
                if (o && wholeOrder)
                    c.remove(o);
                else if (o && !o->lines().empty())
                    c.remove(*std::min_element(o->lines().begin(), o->lines().end(), [](Line* x, Line* y) { return x->name() < y->name(); }));
            });
        } else if (w < 75) {
            scopedQueries();
        } else if (w < 87) {
            m_log << QStringLiteral("save");
            part().save();
            openWhole();
        } else if (w < 95) {
            m_log << QStringLiteral("rollback");
            part().rollback();
            whole().rollback();
        } else {
            m_log << QStringLiteral("reopen");
            part().rollback();
            m_whole.reset();
            reopenPart();
            openWhole();
        }
    }

    QString log() const { return m_log.join(QLatin1Char('\n')); }
    // Reads the reading side spread over lanes.
    int readsInLanes() { return m_readsInLanes + part().readsInLanes(); }

private:
    ModelContext& part() { return m_store.ctx(); }
    ModelContext& whole() { return m_whole->mainContext(); }

    int below(int n) { return int(m_rng() % unsigned(n)); }

    void reopenPart()
    {
        m_readsInLanes += part().readsInLanes();
        m_store.reopen();
        if (m_lanes > 0)
            part().setReadLanesForTests(1, m_lanes);
    }

    // The same file through a second connection, with the history types read whole.
    void openWhole()
    {
        m_whole.reset();
        m_whole = ModelContainer::open(m_store.path(), TestEntities::schema(), ModelContainer::Options{false, false});
        for (const EntityDescriptor* e : {&Order::entityDescriptor(), &Line::entityDescriptor(), &Item::entityDescriptor()})
            whole().ensureLoaded(*e);
    }

    template <class T> static T* byId(ModelContext& c, const QUuid& id)
    {
        return c.first(FetchDescriptor<T>{}.where(QStringLiteral("id"), id));
    }

    // One change made in both contexts. The reading side looks its records up in a read scope of
    // its own, so that it keeps only what the change holds (pending changes and what they point at).
    void change(const std::function<void(ModelContext&)>& apply)
    {
        {
            ReadScope scope(part());
            ReadScope::Active active(scope);
            apply(part());
        }
        apply(whole());
    }

    QDateTime randomDate()
    {
        const int w = below(12);
        if (w == 0)
            return QDateTime();  // in no period
        if (w == 1)
            return kEquivalenceStart.addDays(below(60));  // on a period's edge
        return kEquivalenceStart.addSecs(qint64(below(60 * 24)) * 3600 + below(3600));
    }

    EquivalenceOrder planOrder()
    {
        EquivalenceOrder plan;
        plan.name = QStringLiteral("order %1").arg(m_serial++);
        plan.placedAt = randomDate();
        plan.total = double(below(1000)) / 4;
        for (int l = 0, n = below(4); l < n; ++l) {
            EquivalenceOrder::Line line;
            line.quantity = 1 + below(5);
            line.item = below(int(m_items.size()));
            if (l == 0 && !m_orders.empty() && below(4) == 0)
                line.returnOf = someOrder();
            plan.lines.push_back(line);
        }
        // Orders rolled back or deleted stay named here: a change to one finds none in either context.
        m_orders.push_back(plan.id);
        return plan;
    }

    void makeOrder(ModelContext& c, const EquivalenceOrder& plan)
    {
        auto* o = c.create<Order>(plan.name);
        o->setId(plan.id);
        o->setPlacedAt(plan.placedAt);
        o->setTotal(plan.total);
        for (std::size_t l = 0; l < plan.lines.size(); ++l) {
            auto* line = c.create<Line>(QStringLiteral("%1.%2").arg(plan.name).arg(l));
            line->setQuantity(plan.lines[l].quantity);
            line->setOrder(o);
            line->setItem(byId<Item>(c, m_items[std::size_t(plan.lines[l].item)]));
            if (!plan.lines[l].returnOf.isNull())
                line->setReturnOf(byId<Order>(c, plan.lines[l].returnOf));
        }
    }

    QUuid someOrder() { return m_orders[std::size_t(below(int(m_orders.size())))]; }

    struct Asked {
        FetchDescriptor<Order> orders;
        FetchDescriptor<Line> lines;
        bool ofLines = false;
        // Read through a to-many collection instead: an item's or an order's lines.
        Item* linesOfItem = nullptr;
        Order* linesOfOrder = nullptr;
        QString text;
    };

    Asked randomQuery(ModelContext& c, unsigned seed)
    {
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        Asked a;
        a.ofLines = pick(3) == 0;
        if (pick(5) == 0) {
            // A collection: reference data's (an item's lines) fills itself on first use, however
            // many of its members earlier reads brought in; history's (an order's lines) likewise.
            a.ofLines = true;
            if (pick(2) == 0) {
                const QUuid id = m_items[std::size_t(pick(int(m_items.size())))];
                a.linesOfItem = byId<Item>(c, id);
                a.text += QStringLiteral(" collection of item ") + id.toString();
            } else {
                const QUuid id = m_orders[std::size_t(pick(int(m_orders.size())))];
                a.linesOfOrder = byId<Order>(c, id);
                a.text += QStringLiteral(" collection of order ") + id.toString();
            }
            return a;
        }
        if (a.ofLines) {
            if (pick(2) == 0) {
                const QUuid id = m_orders[std::size_t(pick(int(m_orders.size())))];
                a.lines.where(QStringLiteral("order"), Value(static_cast<Record*>(byId<Order>(c, id))));
                a.text += QStringLiteral(" lines of order ") + id.toString();
            } else {
                const QUuid id = m_items[std::size_t(pick(int(m_items.size())))];
                a.lines.where(QStringLiteral("item"), Value(static_cast<Record*>(byId<Item>(c, id))));
                a.text += QStringLiteral(" lines of item ") + id.toString();
            }
            if (pick(2) == 0) {
                a.lines.sortedBy(SortField::desc(QStringLiteral("quantity")));
                a.text += QStringLiteral(" by quantity");
            }
            return a;
        }
        const QDateTime from = pick(6) == 0 ? QDateTime() : kEquivalenceStart.addSecs(qint64(pick(60)) * 86400);
        const QDateTime to = pick(6) == 0 ? QDateTime() : from.isValid() ? from.addSecs(qint64(1 + pick(20)) * 86400) : kEquivalenceStart.addDays(pick(60));
        a.orders.between(QStringLiteral("placedAt"), from, to);
        a.text += QStringLiteral(" orders in [%1, %2)").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        if (pick(3) == 0) {
            a.orders.where(QStringLiteral("name"), QStringLiteral("order %1").arg(pick(std::max(1, m_serial))));
            a.text += QStringLiteral(" named");
        }
        if (pick(2) == 0) {
            a.orders.sortedBy(SortField::desc(QStringLiteral("placedAt")));
            a.text += QStringLiteral(" newest first");
        }
        if (pick(4) == 0) {
            a.orders.limit = 1 + pick(5);
            a.text += QStringLiteral(" limit %1").arg(a.orders.limit);
        }
        return a;
    }

    template <class T> static QStringList ids(const std::vector<T*>& records)
    {
        QStringList out;
        for (T* r : records)
            out << r->name();
        return out;
    }

    QStringList answer(ModelContext& c, unsigned seed, QString* text = nullptr)
    {
        Asked a = randomQuery(c, seed);
        if (text)
            *text = a.text;
        // A collection's members, by name: a member that joined in memory keeps its place after a
        // save for the life of the context, while the whole side is opened afresh at every save.
        if (a.linesOfItem || a.linesOfOrder) {
            QStringList names = ids((a.linesOfItem ? a.linesOfItem->lines() : a.linesOfOrder->lines()).toVector());
            names.sort();
            return names;
        }
        if (a.text.startsWith(QStringLiteral(" collection")))
            return {QStringLiteral("(none)")};
        return a.ofLines ? ids(c.fetch(a.lines)) : ids(c.fetch(a.orders));
    }

    void query()
    {
        const unsigned seed = m_rng();
        QString text;
        const QStringList got = answer(part(), seed, &text);
        m_log << QStringLiteral("fetch") + text;
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), answer(whole(), seed).join(QLatin1Char(' ')).toStdString()) << qPrintable(log());
    }

    void aggregate()
    {
        const unsigned seed = m_rng();
        Asked a = randomQuery(part(), seed);
        a.orders.limit = -1;
        a.orders.sortBy.clear();
        m_log << QStringLiteral("count and sum of") + a.text;
        Asked b = randomQuery(whole(), seed);
        b.orders.limit = -1;
        b.orders.sortBy.clear();
        if (a.ofLines) {
            EXPECT_EQ(part().count(a.lines), whole().count(b.lines)) << qPrintable(log());
            EXPECT_DOUBLE_EQ(part().sum(QStringLiteral("quantity"), a.lines), whole().sum(QStringLiteral("quantity"), b.lines)) << qPrintable(log());
        } else {
            EXPECT_EQ(part().count(a.orders), whole().count(b.orders)) << qPrintable(log());
            EXPECT_DOUBLE_EQ(part().sum(QStringLiteral("total"), a.orders), whole().sum(QStringLiteral("total"), b.orders)) << qPrintable(log());
        }
    }

    // A few reads in a scope of their own, given back when it ends: what stays must still answer
    // as the whole type does.
    void scopedQueries()
    {
        m_log << QStringLiteral("read scope:");
        ReadScope scope(part());
        ReadScope::Active active(scope);
        for (int i = 0, n = 1 + below(3); i < n; ++i)
            query();
    }

    TestStore m_store;
    std::unique_ptr<ModelContainer> m_whole;
    std::mt19937 m_rng;
    int m_lanes = 0;
    int m_readsInLanes = 0;  // by the contexts closed so far
    std::vector<QUuid> m_items;
    std::vector<QUuid> m_orders;
    int m_serial = 0;
    QStringList m_log;
};

} // namespace

TEST(HistoryEquivalence, PeriodAndOwnerReadsGiveWhatWholeReadsGive)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        EquivalenceRun run(seed);
        for (int n = 0; n < 120 && !::testing::Test::HasFailure(); ++n)
            run.step(n);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed;
    }
}

TEST(HistoryEquivalence, ReadsSpreadOverLanesGiveWhatWholeReadsGive)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        EquivalenceRun run(seed, int(seed % 3) + 1);
        for (int n = 0; n < 120 && !::testing::Test::HasFailure(); ++n)
            run.step(n);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed;
        EXPECT_GT(run.readsInLanes(), 0) << "seed " << seed;
    }
}
