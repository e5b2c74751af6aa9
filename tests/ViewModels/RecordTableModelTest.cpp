#include "Models/ModelTestStore.h"

#include "Models/Supplier.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <gtest/gtest.h>

namespace {

// Suppliers by letter, and the model's signals as one line each.
struct RecordTableFixture {
    ModelTestStore store;
    std::map<QString, Supplier*> byName;
    RecordTableModel model{RecordTableModel::cells<Supplier>([](const Supplier& s, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole)
            return column == 0 ? s.name() : s.phone();
        if (role == RecordTableModel::BadgeRole)
            return s.isActive() ? QString() : QStringLiteral("Inactive");
        if (role == RecordTableModel::BadgeColorRole)
            return QColor(Qt::red);
        return {};
    })};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    QStringList heard;

    RecordTableFixture()
    {
        model.setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});
        for (const char* name : {"A", "B", "C", "D", "E", "X"})
            byName[QString::fromLatin1(name)] =
                store.ctx.create<Supplier>(QString::fromLatin1(name), QString(), QString(), QString(), QString(), true);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("insert %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("remove %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
            heard << QStringLiteral("move %1->%2").arg(first).arg(to);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            heard << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()) + (roles.isEmpty() ? QString() : QStringLiteral(" live"));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { heard << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { heard << QStringLiteral("layout"); });
    }
    void show(const QString& letters)
    {
        std::vector<Supplier*> records;
        for (QChar c : letters)
            records.push_back(byName.at(QString(c)));
        heard.clear();
        model.setRecords(records);
    }
    QString rows() const
    {
        QString out;
        for (int row = 0; row < model.rowCount(); ++row)
            out += model.index(row, 0).data().toString();
        return out;
    }
};

} // namespace

TEST(RecordTableModel, ChangesRowsInPlaceWithTheFewestSignals)
{
    struct Case {
        const char* before;
        const char* after;
        const char* renamed;  // renamed to lower case before the update
        QStringList heard;
    };
    const std::vector<Case> cases{
        {"", "ABC", "", {"insert 0-2"}},
        {"ABCD", "AD", "", {"remove 1-2"}},
        {"AD", "ABCD", "", {"insert 1-2"}},
        {"ABCD", "BCDA", "", {"move 0->4"}},
        {"ABCD", "DABC", "", {"move 3->0"}},
        {"AB", "BA", "", {"move 0->2"}},
        {"ABC", "ABC", "B", {"change 1-1"}},
        {"ABCD", "ABCD", "BC", {"change 1-2"}},
        {"ABCDE", "EBXD", "D", {"remove 2-2", "remove 0-0", "move 2->0", "insert 2-2", "change 3-3"}},
        {"ABC", "", "", {"remove 0-2"}},
        {"ABC", "ABC", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        RecordTableFixture f;
        f.show(QString::fromLatin1(c.before));
        for (QChar letter : QString::fromLatin1(c.renamed))
            f.byName.at(QString(letter))->setName(QString(letter).toLower());
        f.show(QString::fromLatin1(c.after));
        EXPECT_EQ(f.heard, c.heard);
        EXPECT_EQ(f.rows().toUpper(), QString::fromLatin1(c.after));
        for (int row = 0; row < f.model.rowCount(); ++row) {
            EXPECT_EQ(f.model.rowOf(f.model.idAt(row)), row);
            EXPECT_EQ(f.model.index(row, 1).data(RecordTableModel::IdRole).toUuid(), f.model.at<Supplier>(row)->id());
        }
    }
}

TEST(RecordTableModel, AnUnchangedRowKeepsItsIndexesAcrossARefresh)
{
    RecordTableFixture f;
    f.show(QStringLiteral("ABCDE"));
    const QPersistentModelIndex c(f.model.index(2, 1));
    const QPersistentModelIndex a(f.model.index(0, 0));
    f.byName.at(QStringLiteral("C"))->setPhone(QStringLiteral("0244"));
    f.show(QStringLiteral("XEDCB"));  // A goes, X comes, the rest turn round
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.column(), 1);
    EXPECT_EQ(c.data().toString(), QStringLiteral("0244"));
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(f.heard.contains(QStringLiteral("reset")));
    EXPECT_FALSE(f.heard.contains(QStringLiteral("layout")));
    EXPECT_EQ(f.model.rowOf(f.byName.at(QStringLiteral("A"))->id()), -1);
    EXPECT_EQ(f.model.recordAt(5), nullptr);
    EXPECT_TRUE(f.model.idAt(-1).isNull());
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Phone"));
    EXPECT_EQ(f.model.columnCount(), 2);
}

TEST(RecordTableModel, LiveRolesAreAnnouncedForEveryRowAndNotCompared)
{
    RecordTableFixture f;
    f.model.setComparedRoles({Qt::DisplayRole});
    f.model.setLiveRoles({RecordTableModel::BadgeRole});
    f.show(QStringLiteral("ABC"));
    EXPECT_EQ(f.heard, (QStringList{"insert 0-2", "change 0-2 live"}));
    f.byName.at(QStringLiteral("B"))->setIsActive(false);  // only the badge reads it
    f.show(QStringLiteral("ABC"));
    EXPECT_EQ(f.heard, QStringList{"change 0-2 live"});
    EXPECT_EQ(f.model.index(1, 0).data(RecordTableModel::BadgeRole).toString(), QStringLiteral("Inactive"));
}

TEST(RecordFilterModel, HidesAndShowsRowsInPlaceAndFollowsChanges)
{
    RecordTableFixture f;
    f.show(QStringLiteral("ABCDE"));
    RecordFilterModel shown(&f.model);
    QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::Warning);
    QString hidden = QStringLiteral("BD");
    shown.setAccepts([&](const Record& r) { return !hidden.contains(static_cast<const Supplier&>(r).name()); });
    ASSERT_EQ(shown.rowCount(), 3);
    const QPersistentModelIndex e(shown.index(2, 0));
    EXPECT_EQ(shown.idAt(2), f.byName.at(QStringLiteral("E"))->id());
    EXPECT_EQ(shown.rowOf(f.byName.at(QStringLiteral("B"))->id()), -1);
    EXPECT_EQ(shown.recordAt(1), f.byName.at(QStringLiteral("C")));

    bool reset = false;
    QObject::connect(&shown, &QAbstractItemModel::modelReset, [&] { reset = true; });
    hidden = QStringLiteral("A");
    shown.refilter();
    EXPECT_FALSE(reset);
    EXPECT_EQ(shown.rowCount(), 4);
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.row(), 3);

    // A record renamed out of the filter leaves by itself.
    f.byName.at(QStringLiteral("C"))->setName(QStringLiteral("A"));
    f.show(QStringLiteral("ABCDE"));
    EXPECT_EQ(shown.rowCount(), 3);
    EXPECT_EQ(shown.rowOf(f.byName.at(QStringLiteral("C"))->id()), -1);
    EXPECT_EQ(e.row(), 2);
}
