/*
 * Tests the fixed list of ledger accounts, the list of export formats, and AccountMap, which holds
 * per-account name and code overrides keyed by each account's raw value and written as one JSON
 * object. LedgerAccounts gives each account a raw key, a title, a default name and a default code,
 * and fromRaw maps a raw key back to its account exactly. AccountMap::decode turns stored text
 * into a map. Unreadable text gives an empty map, which means all defaults, and a malformed member
 * drops only itself. name() and code() return the trimmed override, or the account's default when
 * the override is blank.
 */
#include "Services/AccountMap.h"
#include "Services/AccountingFormat.h"
#include "Services/LedgerAccount.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(LedgerAccounts, TenAccountsInPostingOrderWithTheirDefaults)
{
    // The order of allCases is checked as a whole, so adding or reordering an account changes this
    // expected list.
    const auto& all = LedgerAccounts::allCases();
    ASSERT_EQ(all.size(), 10u);
    QStringList rows;
    for (LedgerAccount a : all)
        rows << LedgerAccounts::rawValue(a) + "|" + LedgerAccounts::title(a) + "|" + LedgerAccounts::defaultName(a) + "|" +
                    LedgerAccounts::defaultCode(a);
    EXPECT_EQ(rows, QStringList({
                        "cash|Cash|Cash on Hand|1000",
                        "card|Card|Card Clearing|1010",
                        "mobileMoney|Mobile Money|Mobile Money|1020",
                        "otherPayments|Other Payments|Other Receipts|1030",
                        "receivable|Accounts Receivable|Accounts Receivable|1100",
                        "inventory|Inventory|Inventory Asset|1200",
                        "tax|Tax Payable (VAT, NHIL, GETFund)|VAT and Levies Payable|2200",
                        "sales|Sales|Sales|4000",
                        "discounts|Discounts|Discounts Given|4900",
                        "costOfGoods|Cost of Goods Sold|Cost of Goods Sold|5000",
                    }));
    // Every raw key maps back to its own account, which also shows that no two accounts share a
    // raw value.
    for (LedgerAccount a : all)
        EXPECT_EQ(LedgerAccounts::fromRaw(LedgerAccounts::rawValue(a)), a);
    // fromRaw matches exactly: it folds no case, takes no underscore spelling and trims no spaces,
    // and empty text finds nothing.
    for (const char* junk : {"Cash", "mobile_money", "MobileMoney", "", " cash"})
        EXPECT_FALSE(LedgerAccounts::fromRaw(QString::fromUtf8(junk))) << junk;
}

TEST(AccountingFormats, QuickBooksIsListedBeforeXero)
{
    QStringList shown;
    for (AccountingFormat f : AccountingFormats::allCases())
        shown << AccountingFormats::displayText(f);
    EXPECT_EQ(shown, QStringList({"QuickBooks (journal entries)", "Xero (manual journals)"}));
    EXPECT_EQ(AccountingFormats::fromDisplayText("Xero (manual journals)"), AccountingFormat::xero);
    // Lookup by display text needs the full label; a leading part of it finds nothing.
    EXPECT_FALSE(AccountingFormats::fromDisplayText("Xero"));
}

TEST(AccountMap, EmptyOrUnreadableTextMeansTheDefaults)
{
    // The inputs are empty text, plain words, a JSON array, a broken object, a bare string and
    // null. Each one decodes to the default map.
    for (const char* text : {"", "Till", "[1,2]", "{", "\"names\"", "null"}) {
        const AccountMap map = AccountMap::decode(QString::fromUtf8(text));
        EXPECT_EQ(map, AccountMap()) << text;
        EXPECT_EQ(map.name(LedgerAccount::cash), "Cash on Hand") << text;
        EXPECT_EQ(map.code(LedgerAccount::costOfGoods), "5000") << text;
    }
}

TEST(AccountMap, JsonIsOneCompactObjectThatReadsBackEqual)
{
    const AccountMap empty;
    const QString emptyText = empty.json();
    // Having no newline shows the JSON is written in compact form.
    EXPECT_FALSE(emptyText.contains('\n'));
    const QJsonObject root = QJsonDocument::fromJson(emptyText.toUtf8()).object();
    // QJsonObject returns its keys sorted, so this checks that both members are present even when
    // empty, not the order they were written in.
    EXPECT_EQ(root.keys(), QStringList({"codes", "names"}));
    EXPECT_TRUE(root.value("names").toObject().isEmpty());
    EXPECT_TRUE(root.value("codes").toObject().isEmpty());
    EXPECT_EQ(AccountMap::decode(emptyText), empty);

    AccountMap map;
    // The comma and the quotes make the JSON escaping round-trip too.
    map.setName(LedgerAccount::cash, "Till, \"front\" 1");
    // The empty override stays in the map and survives encoding, even though name() reads a blank
    // override as the default.
    map.setName(LedgerAccount::tax, "");
    map.setCode(LedgerAccount::mobileMoney, " 1021 ");
    map.codes.insert("pettyCash", "1999"); // names no account: kept, never read
    EXPECT_EQ(AccountMap::decode(map.json()), map);
    // The members may come in any order.
    EXPECT_EQ(AccountMap::decode(R"({"codes":{"mobileMoney":" 1021 ","pettyCash":"1999"},"names":{"tax":"","cash":"Till, \"front\" 1"}})"), map);
}

TEST(AccountMap, OverridesAreTrimmedOfSpacesAndTabsOnlyAndBlankMeansTheDefault)
{
    struct Case {
        QString stored;
        QString exported;
    };
    // A value that is blank after trimming falls back to the default, so "   " reads as the
    // default name and, for the code, "1000".
    const std::vector<Case> cases{
        {"  Till 1  ", "Till 1"},
        {"   ", "Cash on Hand"},
        {"", "Cash on Hand"},
        {"\tTill\u00A01\u2003", "Till\u00A01"},     // tab, no-break space, em space
        {"Till 1\n", "Till 1\n"},                   // line breaks are not trimmed
    };
    for (const Case& c : cases) {
        AccountMap map;
        map.setName(LedgerAccount::cash, c.stored);
        map.setCode(LedgerAccount::cash, c.stored);
        EXPECT_EQ(map.name(LedgerAccount::cash), c.exported) << c.stored.toStdString();
        // The same stored text also goes into the code, so the expected code is the default "1000"
        // exactly when the expected name is the default.
        const QString code = c.exported == "Cash on Hand" ? QStringLiteral("1000") : c.exported;
        EXPECT_EQ(map.code(LedgerAccount::cash), code) << c.stored.toStdString();
    }
}

TEST(AccountMap, AnOverrideIsFoundUnderItsExactCaseNameOnly)
{
    // Overrides under "MobileMoney" and "mobile_money" stay in the map but never match the raw key
    // "mobileMoney". The default name shows, while the correctly keyed code is used.
    const AccountMap map =
        AccountMap::decode(R"({"names":{"MobileMoney":"A","mobile_money":"B"},"codes":{"mobileMoney":"1021"}})");
    EXPECT_EQ(map.name(LedgerAccount::mobileMoney), "Mobile Money");
    EXPECT_EQ(map.code(LedgerAccount::mobileMoney), "1021");
}

// Mend: one bad member no longer throws away every override the user set.
TEST(AccountMap, ABadMemberLosesOnlyItself)
{
    // No "codes" member: the names still count.
    AccountMap map = AccountMap::decode(R"({"names":{"cash":"Till 1"}})");
    // A missing member counts as empty rather than failing the whole object.
    EXPECT_EQ(map.name(LedgerAccount::cash), "Till 1");
    EXPECT_EQ(map.code(LedgerAccount::cash), "1000");

    // "codes" of the wrong type, and a value that is not a string: only those are left out.
    map = AccountMap::decode(R"({"names":{"cash":"Till 1","card":7,"sales":"Shop Sales"},"codes":"1000"})");
    // The non-string 7 under "card" is dropped, and a string "codes" member gives no codes, while
    // the other names stay.
    EXPECT_EQ(map.names, (QMap<QString, QString>{{"cash", "Till 1"}, {"sales", "Shop Sales"}}));
    EXPECT_TRUE(map.codes.isEmpty());
    EXPECT_EQ(map.name(LedgerAccount::card), "Card Clearing");
    EXPECT_EQ(map.name(LedgerAccount::sales), "Shop Sales");

    // Editing then writes a complete map again.
    map.setCode(LedgerAccount::cash, "1001");
    // After setCode, json() writes both members again, so the decoded copy keeps the surviving
    // name and the new code.
    const AccountMap again = AccountMap::decode(map.json());
    EXPECT_EQ(again.name(LedgerAccount::cash), "Till 1");
    EXPECT_EQ(again.code(LedgerAccount::cash), "1001");
}
