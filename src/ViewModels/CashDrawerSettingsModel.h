#pragma once

#include "ViewModels/SettingsSectionModel.h"

#include <functional>
#include <optional>
#include <vector>

// The "Cash Drawer" section: whether there is a drawer, how it is driven and on which pin, whether
// a cash sale opens it, and a test opening through the same drawer the till uses.
class CashDrawerSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    // Opens the drawer as the till would, then tells `finished` the problem's message, or none
    // when the drawer was told to open; with the kick away from the window's thread that comes
    // later, and only while `receiver` is there. Absent without a service environment: the test
    // then does nothing.
    using Finished = std::function<void(const std::optional<QString>& problem)>;
    using OpenDrawer = std::function<void(QObject* receiver, Finished finished)>;

    CashDrawerSettingsModel(ModelContext& context, AppSettings& settings, OpenDrawer openDrawer, QObject* parent = nullptr);

    struct Choice {
        QString raw;
        QString title;
    };
    static const std::vector<Choice>& connectionChoices();
    static const std::vector<Choice>& pinChoices();

    bool enabled() const;
    void setEnabled(bool v);
    // "receiptPrinter" only for exactly that text; anything else reads as the simulated drawer.
    int connectionIndex() const;
    void setConnectionIndex(int index);
    // "pin5" only for exactly that text.
    int pinIndex() const;
    void setPinIndex(int index);
    bool openOnCashSale() const;
    void setOpenOnCashSale(bool v);
    // The pin row and its note: only while the stored connection is exactly "receiptPrinter".
    bool showsPinRow() const;

    struct Message {
        QString text;
        bool isError = false;
        bool operator==(const Message& o) const { return text == o.text && isError == o.isError; }
    };
    const std::optional<Message>& drawerMessage() const { return m_drawerMessage; }
    void testDrawer();

    static QString pinNote();

private:
    OpenDrawer m_openDrawer;
    std::optional<Message> m_drawerMessage;
};
