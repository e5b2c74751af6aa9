/*
 * Builds the widget for each plain section of the settings screen, one function per section, each
 * returning a titled group box over a section view model taken from the SettingsScreenModel. Every
 * section follows the same order: sectionBox makes the box and its form, binderFor attaches a
 * SettingsBinder, each control is added as a row and bound with a getter and a setter lambda over
 * the model, addSectionMessage adds the section's message line, and a first refresh shows the
 * model's current values. After that, the model's changed signal drives every refresh, user edits
 * go back through the setter lambdas, and buttons call model actions directly. The helpers in the
 * anonymous namespace build the widgets that recur across sections.
 */
#include "Views/Settings/SettingsSections.h"

#include "Components/MessageLabel.h"
#include "Components/PickerWidth.h"
#include "Components/SheetFit.h"
#include "Components/SymbolIcons.h"
#include "Models/AppSettings.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Utilities/Palette.h"
#include "ViewModels/ApprovalsSettingsModel.h"
#include "ViewModels/BusinessSettingsModel.h"
#include "ViewModels/CashDrawerSettingsModel.h"
#include "ViewModels/LoyaltySettingsModel.h"
#include "ViewModels/ProductDefaultsSettingsModel.h"
#include "ViewModels/ReceiptSettingsModel.h"
#include "ViewModels/ServicesSettingsModel.h"
#include "ViewModels/SettingsScreenModel.h"
#include "Views/Settings/SettingsBinder.h"
#include "Views/Settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Binds a section's controls and redraws them whenever its model says so.
SettingsBinder* binderFor(SettingsSectionModel* model, QWidget* box)
{
    // The binder is parented to the box, so it is deleted with the section's widgets. Every
    // binding added later lives in this one object.
    auto* binder = new SettingsBinder(box);
    // Any change the model reports re-runs every binding in the section, not just the one that
    // changed. The connection ends when either object is destroyed.
    QObject::connect(model, &SettingsSectionModel::changed, binder, &SettingsBinder::refresh);
    // The binder asks for a field's message by its name, and the name is wrapped in a
    // brace-initialised key for the model's lookup.
    binder->fieldMessages([model](const QString& field) { return model->fieldMessage({field}); });
    // When the model refuses to let the user leave, focus moves to the field it names as refused.
    // If it names none, nothing happens. The binder is the context object, so this stops once the
    // section is gone.
    QObject::connect(model, &SettingsSectionModel::leaveRefused, binder, [binder, model] {
        if (const auto refused = model->refusedField())
            binder->focusField(refused->name);
    });
    return binder;
}

// The section's red message line, under its fields; its room is kept, so nothing below moves as
// it comes and goes.
void addSectionMessage(QFormLayout* form, SettingsBinder* binder, SettingsSectionModel* model, const QString& objectName)
{
    // The label is made on the form's own widget, the section box, so the box owns it.
    auto* message = new MessageLabel(form->parentWidget());
    message->setObjectName(objectName);
    // Two lines are held open so a wrapped message does not change the row's height.
    message->holdLines(2);
    // keptRow wraps the label so its row keeps its room while the message is empty; this is what
    // the comment above relies on.
    form->addRow(SheetFit::keptRow(message));
    // The text is read again from bandMessage on every refresh, so the line clears itself once the
    // model has no message.
    binder->message(message, [model] { return model->bandMessage(); });
}

// Names each edit so it can be found by object name; the text is always a QString, with no
// validator attached.
QLineEdit* lineEdit(QWidget* parent, const QString& objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// Numeric fields stay plain text edits. Parsing is left to the model's text setters, such as
// setReorderThresholdText, so the model decides what counts as invalid.
QLineEdit* numberEdit(QWidget* parent, const QString& objectName, int width)
{
    QLineEdit* edit = lineEdit(parent, objectName);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps each number field from growing with the form. Callers choose it per
    // field, from 60 for the country code to 90 for spend per point.
    edit->setFixedWidth(width);
    return edit;
}

// Like lineEdit, this only sets the title, parent and object name; the checked state comes from
// the binder on refresh.
QCheckBox* checkBox(const QString& title, QWidget* parent, const QString& objectName)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(objectName);
    return box;
}

// A row of widgets, pushed to the trailing edge unless `leading` is set.
QWidget* rowOf(QWidget* parent, std::initializer_list<QWidget*> widgets, bool leading = false)
{
    // The row is a bare widget whose layout has no margins, so it lines up with the other fields
    // in a form.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // With leading false, the stretch goes before the widgets and pushes them to the trailing
    // edge. With leading true, it goes after them: rowOf(box, {audit}, true) puts the Open Audit
    // Log button at the left.
    if (!leading)
        h->addStretch(1);
    for (QWidget* w : widgets) {
        // Each widget is reparented to the row even if it was created on another parent. Labels
        // made with no parent, such as the "spent" label, become owned by the row here.
        w->setParent(row);
        h->addWidget(w);
    }
    if (leading)
        h->addStretch(1);
    return row;
}

// An orange line with the warning symbol before it.
QWidget* warningLine(const QString& text, QWidget* parent, const QString& objectName)
{
    // The object name goes on the row, so a binder's visibility rule can hide the icon and the
    // text together.
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    // The warning symbol is drawn at 14 pixels for the row's device pixel ratio at the moment the
    // row is built.
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, Palette::warning(), row->devicePixelRatioF()));
    auto* label = new QLabel(text, row);
    // The text label's name is the row's name plus "Text", for example
    // "printerNotConnectedWarningText".
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    // Plain text, so warning text from the model is shown as is and never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(Palette::textStyle(Palette::warning()));
    // The icon is aligned to the top, so it stays beside the first line when the text wraps. The
    // label takes all the stretch.
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(label, 1);
    return row;
}

} // namespace

namespace SettingsSections {

// Three text fields, each written straight to the BusinessSettingsModel as it is edited and read
// back on every refresh.
QWidget* business(SettingsScreenModel& screen, QWidget* parent)
{
    BusinessSettingsModel* m = screen.business();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Business Identity"), QStringLiteral("businessSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);
    QLineEdit* name = lineEdit(box, QStringLiteral("businessNameField"));
    QLineEdit* address = lineEdit(box, QStringLiteral("addressField"));
    QLineEdit* phone = lineEdit(box, QStringLiteral("phoneField"));
    form->addRow(QStringLiteral("Business Name"), name);
    form->addRow(QStringLiteral("Address"), address);
    form->addRow(QStringLiteral("Phone"), phone);
    b->text(name, [m] { return m->businessName(); }, [m](const QString& v) { m->setBusinessName(v); });
    b->text(address, [m] { return m->addressLine(); }, [m](const QString& v) { m->setAddressLine(v); });
    b->text(phone, [m] { return m->phoneNumber(); }, [m](const QString& v) { m->setPhoneNumber(v); });
    addSectionMessage(form, b, m, QStringLiteral("businessMessage"));
    b->refresh();
    return box;
}

// Uses the same BusinessSettingsModel as the business section, so both sections' binders refresh
// on every change either one makes.
QWidget* currency(SettingsScreenModel& screen, QWidget* parent)
{
    BusinessSettingsModel* m = screen.business();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Currency & Tax"), QStringLiteral("currencySettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);
    QLineEdit* code = lineEdit(box, QStringLiteral("currencyCodeField"));
    QLineEdit* symbol = lineEdit(box, QStringLiteral("currencySymbolField"));
    QCheckBox* inclusive = checkBox(QStringLiteral("Prices Include Tax"), box, QStringLiteral("pricesIncludeTaxToggle"));
    form->addRow(QStringLiteral("Currency Code"), code);
    form->addRow(QStringLiteral("Currency Symbol"), symbol);
    form->addRow(inclusive);
    b->text(code, [m] { return m->currencyCode(); }, [m](const QString& v) { m->setCurrencyCode(v); });
    b->text(symbol, [m] { return m->currencySymbol(); }, [m](const QString& v) { m->setCurrencySymbol(v); });
    // A toggle binding reads the model's flag on refresh and calls the setter when the user flips
    // the box.
    b->toggle(inclusive, [m] { return m->pricesIncludeTax(); }, [m](bool v) { m->setPricesIncludeTax(v); });
    addSectionMessage(form, b, m, QStringLiteral("currencyMessage"));
    b->refresh();
    return box;
}

QWidget* receipt(SettingsScreenModel& screen, QWidget* parent)
{
    ReceiptSettingsModel* m = screen.receipt();
    // Stored as pointers, so the click handlers below can capture them by value; both point into
    // the screen model.
    AppEnvironment* env = &screen.environment();
    SettingsScreenModel* s = &screen;
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Receipt"), QStringLiteral("receiptSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);

    // The footer is the first row of the receipt form, above the printer rows.
    QLineEdit* footer = lineEdit(box, QStringLiteral("receiptFooterField"));
    form->addRow(QStringLiteral("Receipt Footer"), footer);
    b->text(footer, [m] { return m->footer(); }, [m](const QString& v) { m->setFooter(v); });

    // Printer rows.
    auto* printer = new QComboBox(box);
    printer->setObjectName(QStringLiteral("receiptPrinterPicker"));
    auto* refreshButton = new QToolButton(box);
    refreshButton->setObjectName(QStringLiteral("refreshPrintersButton"));
    refreshButton->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    refreshButton->setToolTip(QStringLiteral("Refresh the list after plugging in or adding a printer"));
    auto* printerRow = new QWidget(box);
    auto* printerLayout = new QHBoxLayout(printerRow);
    printerLayout->setContentsMargins(0, 0, 0, 0);
    printerLayout->addWidget(printer, 1);
    printerLayout->addWidget(refreshButton);
    form->addRow(QStringLiteral("Receipt Printer"), printerRow);
    // The picker is rebuilt only when the model's entry titles differ from the titles it already
    // shows. An unchanged list is left alone on each refresh; only its selection is set again.
    b->onRefresh([m, printer] {
        // Entries stand for the model's entries; the divider is no entry.
        const auto entries = m->printerEntries();
        // Each item's data is its index among the model's entries. The separator has no data, so
        // the isValid check leaves it out of the shown titles.
        QStringList wanted;
        for (const auto& e : entries)
            wanted << e.title;
        QStringList shown;
        for (int i = 0; i < printer->count(); ++i)
            if (printer->itemData(i).isValid())
                shown << printer->itemText(i);
        if (wanted != shown) {
            printer->clear();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                printer->addItem(entries[i].title, int(i));
                // The separator goes right after the first entry, and only when printers are
                // installed. With entries A, B and C, the rows are A(0), separator, B(1), C(2).
                if (i == 0 && !m->installedPrinters().empty())
                    printer->insertSeparator(1);
            }
            // The picker's width is fitted again only after a rebuild, when the titles have
            // changed.
            PickerWidth::fitEntries(printer);
        }
        // findData turns the model's entry index into a picker row: entry 1 is row 2 when a
        // separator is present. An index with no row gives -1, which clears the selection.
        printer->setCurrentIndex(printer->findData(m->selectedPrinterEntry()));
    });
    // activated fires only on a user's choice, so setting the index during refresh does not echo
    // back into the model. The separator's empty data is ignored.
    QObject::connect(printer, &QComboBox::activated, m, [m, printer](int index) {
        const QVariant entry = printer->itemData(index);
        if (entry.isValid())
            m->choosePrinterEntry(entry.toInt());
    });
    // The model is the context object, so the click does nothing once the model is destroyed.
    QObject::connect(refreshButton, &QToolButton::clicked, m, [m] { m->reloadPrinters(); });
    // The refresh button is disabled while the model is still listing printers, so no second
    // reload starts then.
    b->enabled(refreshButton, [m] { return !m->isListingPrinters(); });
    // The list comes when the printing system answers: meanwhile, and when it could not, say so.
    MessageLabel* listStatus = SettingsWidgets::resultLine(box, QStringLiteral("printerListStatus"), 2);
    // The status uses the palette's placeholder colour, so it reads as a note and not as an error.
    listStatus->setColour(listStatus->palette().color(QPalette::PlaceholderText));
    form->addRow(SheetFit::keptRow(listStatus));
    // Whatever printerListStatus returns is shown on each refresh; the message label handles an
    // empty one.
    b->onRefresh([m, listStatus] { listStatus->setMessage(m->printerListStatus()); });

    QWidget* notConnected = warningLine(ReceiptSettingsModel::notConnectedWarning(), box, QStringLiteral("printerNotConnectedWarning"));
    form->addRow(SheetFit::keptRow(notConnected));
    // The warning row is shown only while the model reports the chosen printer as not connected.
    b->visible(notConnected, [m] { return m->printerNotConnected(); });

    QCheckBox* automatic = checkBox(QStringLiteral("Print Receipt Automatically After Each Sale"), box, QStringLiteral("printAutomaticallyToggle"));
    form->addRow(automatic);
    b->toggle(automatic, [m] { return m->printAutomatically(); }, [m](bool v) { m->setPrintAutomatically(v); });
    // Besides its checked state, the automatic-print box is enabled only when the model says it
    // can print automatically.
    b->enabled(automatic, [m] { return m->canPrintAutomatically(); });

    auto* testPrint = new QPushButton(SymbolIcons::icon(QStringLiteral("printer")), QStringLiteral("Test Print"), box);
    testPrint->setObjectName(QStringLiteral("testPrintButton"));
    QLabel* printerHelp = SettingsWidgets::helpText(
        QStringLiteral("Choose the receipt printer here to print without the dialog. Add the printer to this computer first in the "
                       "system's printer settings."),
        box);
    auto* testRow = new QWidget(box);
    auto* testLayout = new QHBoxLayout(testRow);
    testLayout->setContentsMargins(0, 0, 0, 0);
    testLayout->addWidget(printerHelp, 1);
    testLayout->addWidget(testPrint);
    form->addRow(testRow);
    // The signed-in name is read when the button is clicked, not when the section is built.
    QObject::connect(testPrint, &QPushButton::clicked, m, [m, s] { m->testPrint(s->signedInName()); });

    MessageLabel* printResult = SettingsWidgets::resultLine(box, QStringLiteral("printerMessage"), 2);
    form->addRow(SheetFit::keptRow(printResult));
    // No message gives empty text with isError false; otherwise the text and its error flag are
    // passed on as they are.
    b->onRefresh([m, printResult] {
        const auto& message = m->printerMessage();
        SettingsWidgets::showResult(printResult, message ? message->text : QString(), message && message->isError);
    });

    QCheckBox* thermal = checkBox(QStringLiteral("Use 80mm Thermal Width"), box, QStringLiteral("thermalWidthToggle"));
    form->addRow(thermal);
    // The thermal width flag is a plain toggle with no enabled rule, unlike automatic printing
    // above.
    b->toggle(thermal, [m] { return m->useThermalWidth(); }, [m](bool v) { m->setUseThermalWidth(v); });

    // Logo.
    auto* logoColumn = new QWidget(box);
    auto* logoLayout = new QVBoxLayout(logoColumn);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(8);
    auto* preview = new QLabel(logoColumn);
    preview->setObjectName(QStringLiteral("logoPreview"));
    // The preview has a fixed 180 by 80 size, and the refresh below scales logos to fit inside it.
    preview->setFixedSize(180, 80);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid palette(mid); border-radius: 8px; color: gray; }"));
    logoLayout->addWidget(preview, 0, Qt::AlignRight);
    auto* upload = new QPushButton(SymbolIcons::icon(QStringLiteral("photo.badge.plus")), QStringLiteral("Upload Logo…"), logoColumn);
    upload->setObjectName(QStringLiteral("uploadLogoButton"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), logoColumn);
    remove->setObjectName(QStringLiteral("removeLogoButton"));
    remove->setStyleSheet(Palette::textStyle(Palette::error()));
    // Upload and Remove sit side by side, pushed to the trailing edge under the preview.
    logoLayout->addWidget(rowOf(logoColumn, {upload, remove}));
    auto* logoError = new MessageLabel(logoColumn);
    logoError->setObjectName(QStringLiteral("logoErrorMessage"));
    logoError->holdLines(2);
    logoLayout->addWidget(logoError);
    QLabel* logoHelp = SettingsWidgets::helpText(QStringLiteral("Printed centred above your business name on every receipt. Receipt printers "
                                                                "print in black and white — a simple dark logo on a white or transparent "
                                                                "background prints best."),
                                                 logoColumn);
    logoHelp->setAlignment(Qt::AlignRight);
    logoHelp->setFixedWidth(320);
    form->addRow(QStringLiteral("Company Logo"), logoColumn);
    form->addRow(rowOf(box, {logoHelp}));
    // The logo is decoded on every refresh. A missing, empty or undecodable PNG shows "No logo"
    // with the pixmap cleared.
    b->onRefresh([m, preview] {
        QImage image;
        if (const auto png = m->logoPNG(); png && !png->isEmpty())
            image = QImage::fromData(*png);
        if (image.isNull()) {
            preview->setPixmap(QPixmap());
            preview->setText(QStringLiteral("No logo"));
        } else {
            preview->setText(QString());
            // The logo is scaled into the preview size less 16, which is 164 by 64, keeping its
            // aspect ratio. A 400 by 100 logo becomes 164 by 41.
            preview->setPixmap(QPixmap::fromImage(image.scaled(preview->size() - QSize(16, 16), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    });
    // Remove is enabled only while the model has a logo.
    b->enabled(remove, [m] { return m->hasLogo(); });
    // With no logo error, the label gets an empty string.
    b->message(logoError, [m] { return m->logoErrorMessage().value_or(QString()); });
    // With no file dialog service, or when the user cancels the dialog, nothing is uploaded. The
    // chosen file goes to the model as it is.
    QObject::connect(upload, &QPushButton::clicked, m, [m, env] {
        FileDialogs* dialogs = env->fileDialogs();
        if (!dialogs)
            return;
        const auto file = dialogs->chooseFileToOpen(QStringLiteral("Upload Logo"),
                                                    {QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.heic)")});
        if (file)
            m->uploadLogo(*file);
    });
    // The logo is removed only after the user confirms. With no message presenter, the click does
    // nothing.
    QObject::connect(remove, &QPushButton::clicked, m, [m, env] {
        MessagePresenter* presenter = env->messagePresenter();
        if (presenter
            && presenter->confirm(QStringLiteral("Remove the company logo?"),
                                  QStringLiteral("Receipts will print without a logo. You can upload it again at any time."),
                                  QStringLiteral("Remove Logo"), true))
            m->removeLogo();
    });

    // Country code.
    auto* plus = new QLabel(QStringLiteral("+"), box);
    QLineEdit* country = numberEdit(box, QStringLiteral("countryCodeField"), 60);
    country->setPlaceholderText(QStringLiteral("233"));
    form->addRow(QStringLiteral("Country Code for WhatsApp and SMS"), rowOf(box, {plus, country}));
    // The country code is stored as the text typed. Any checking is the model's, and its message
    // shows in the section line added next.
    b->text(country, [m] { return m->countryCallingCode(); }, [m](const QString& v) { m->setCountryCallingCode(v); });
    addSectionMessage(form, b, m, QStringLiteral("receiptMessage"));
    form->addRow(SettingsWidgets::helpText(
        QStringLiteral("The receipt screen can send a receipt by **Email**, **WhatsApp** or **SMS**: it opens the mail app, WhatsApp or the "
                       "messaging app with the receipt filled in, and you press Send there. Local numbers like 024 123 4567 get this country code "
                       "(233 = Ghana)."),
        box));
    b->refresh();
    return box;
}

QWidget* drawer(SettingsScreenModel& screen, QWidget* parent)
{
    // Most drawer controls below are disabled while enabled() is false, but the enabled toggle
    // itself stays usable.
    CashDrawerSettingsModel* m = screen.drawer();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Cash Drawer"), QStringLiteral("drawerSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);

    QCheckBox* enabled = checkBox(QStringLiteral("Cash Drawer Enabled"), box, QStringLiteral("drawerEnabledToggle"));
    form->addRow(enabled);
    b->toggle(enabled, [m] { return m->enabled(); }, [m](bool v) { m->setEnabled(v); });

    auto* connection = new QComboBox(box);
    connection->setObjectName(QStringLiteral("drawerConnectionPicker"));
    // Rows are added in the order of connectionChoices, so a picker row is the same number as the
    // model's connectionIndex.
    for (const auto& c : CashDrawerSettingsModel::connectionChoices())
        connection->addItem(c.title);
    form->addRow(QStringLiteral("Drawer Connected"), connection);
    // A choice binding moves the picker to the model's index on refresh and sends the chosen row
    // back through the setter.
    b->choice(connection, [m] { return m->connectionIndex(); }, [m](int i) { m->setConnectionIndex(i); });
    b->enabled(connection, [m] { return m->enabled(); });

    auto* pin = new QComboBox(box);
    pin->setObjectName(QStringLiteral("drawerPinPicker"));
    // As with the connection picker, a pin row's number is its index in pinChoices.
    for (const auto& c : CashDrawerSettingsModel::pinChoices())
        pin->addItem(c.title);
    auto* pinLabel = new QLabel(QStringLiteral("Drawer Pin"), box);
    QLabel* pinNote = SettingsWidgets::helpText(CashDrawerSettingsModel::pinNote(), box, QStringLiteral("drawerPinNote"));
    // The pin's rows keep their room while the drawer is not on the receipt printer, so Test
    // Drawer stays where it was as they come and go.
    for (QWidget* w : {static_cast<QWidget*>(pinLabel), static_cast<QWidget*>(pin), static_cast<QWidget*>(pinNote)}) {
        // keepRoom has to be applied to each widget before its row is added below, since the rows
        // are built from the widgets after this loop.
        SheetFit::keepRoom(w);
        b->visible(w, [m] { return m->showsPinRow(); });
    }
    form->addRow(pinLabel, SheetFit::keptRow(pin));
    form->addRow(SheetFit::keptRow(pinNote));
    b->choice(pin, [m] { return m->pinIndex(); }, [m](int i) { m->setPinIndex(i); });
    // Visible and enabled are separate rules: the pin row can be shown yet greyed out while the
    // drawer is off.
    b->enabled(pin, [m] { return m->enabled(); });

    QCheckBox* openOnCash = checkBox(QStringLiteral("Open Automatically on Cash Sale"), box, QStringLiteral("drawerOpenOnCashSaleToggle"));
    form->addRow(openOnCash);
    b->toggle(openOnCash, [m] { return m->openOnCashSale(); }, [m](bool v) { m->setOpenOnCashSale(v); });
    b->enabled(openOnCash, [m] { return m->enabled(); });

    MessageLabel* result = SettingsWidgets::resultLine(box, QStringLiteral("drawerMessage"), 2);
    // The result is left-aligned so it reads from the start of the row, with the Test Drawer
    // button at the trailing edge.
    result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* test = new QPushButton(SymbolIcons::icon(QStringLiteral("tray.and.arrow.up")), QStringLiteral("Test Drawer"), box);
    test->setObjectName(QStringLiteral("testDrawerButton"));
    auto* testRow = new QWidget(box);
    auto* testLayout = new QHBoxLayout(testRow);
    testLayout->setContentsMargins(0, 0, 0, 0);
    testLayout->addWidget(result, 1);
    testLayout->addWidget(test);
    form->addRow(testRow);
    b->enabled(test, [m] { return m->enabled(); });
    // Shown the same way as the printer result: empty and not an error when the model has no
    // drawer message.
    b->onRefresh([m, result] {
        const auto& message = m->drawerMessage();
        SettingsWidgets::showResult(result, message ? message->text : QString(), message && message->isError);
    });
    QObject::connect(test, &QPushButton::clicked, m, [m] { m->testDrawer(); });
    // The section message comes last, below the Test Drawer row.
    addSectionMessage(form, b, m, QStringLiteral("drawerSettingsMessage"));
    b->refresh();
    return box;
}

QWidget* products(SettingsScreenModel& screen, QWidget* parent)
{
    // The product defaults section has a type picker, a negative stock toggle and a reorder
    // threshold.
    ProductDefaultsSettingsModel* m = screen.products();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Products & Inventory"), QStringLiteral("productsSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);

    auto* type = new QComboBox(box);
    type->setObjectName(QStringLiteral("newProductTypePicker"));
    for (const auto& c : ProductDefaultsSettingsModel::typeChoices())
        type->addItem(SymbolIcons::icon(c.icon), c.title);
    form->addRow(QStringLiteral("New Products Are"), type);
    // Reading casts the stored type straight to a row, while writing looks the row up in
    // typeChoices. The two agree only while typeChoices lists the types in the order of their enum
    // values.
    b->choice(type, [m] { return int(m->defaultProductType()); },
              [m](int i) { m->setDefaultProductType(ProductDefaultsSettingsModel::typeChoices()[std::size_t(i)].type); });
    form->addRow(SettingsWidgets::helpText(
        QStringLiteral("What **New Product** creates when you click it. A business that only sells services or non-inventory items can "
                       "set this once and never see stock fields. Any type is always available from the arrow next to New Product."),
        box));

    QCheckBox* negative = checkBox(QStringLiteral("Allow Negative Stock at Checkout"), box, QStringLiteral("allowNegativeStockToggle"));
    form->addRow(negative);
    b->toggle(negative, [m] { return m->allowNegativeStock(); }, [m](bool v) { m->setAllowNegativeStock(v); });

    QLineEdit* threshold = numberEdit(box, QStringLiteral("reorderThresholdField"), 80);
    form->addRow(ProductDefaultsSettingsModel::reorderThresholdTitle, rowOf(box, {threshold}));
    // A number binding takes the model's field key as well as the getter and setter. underLastRow
    // puts its message under the row just added, so it must be called after that addRow.
    b->number(threshold, ProductDefaultsSettingsModel::reorderThresholdField, [m] { return m->reorderThresholdText(); }, [m](const QString& t) { m->setReorderThresholdText(t); },
              MessageLabel::underLastRow(form, QStringLiteral("reorderThresholdMessage")));
    addSectionMessage(form, b, m, QStringLiteral("productsMessage"));
    b->refresh();
    return box;
}

QWidget* loyalty(SettingsScreenModel& screen, QWidget* parent)
{
    LoyaltySettingsModel* m = screen.loyalty();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Loyalty Points"), QStringLiteral("loyaltySettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);

    QCheckBox* enabled = checkBox(QStringLiteral("Customers Earn and Redeem Points"), box, QStringLiteral("loyaltyEnabledToggle"));
    form->addRow(enabled);
    // The enabled toggle sits outside the rules block, so it stays usable while the block below is
    // disabled.
    b->toggle(enabled, [m] { return m->enabled(); }, [m](bool v) { m->setEnabled(v); });

    // The four rows of the programme, disabled as one while it is off.
    auto* block = new QWidget(box);
    block->setObjectName(QStringLiteral("loyaltyRules"));
    auto* rules = new QFormLayout(block);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The helper captures by reference only while the section is being built. The label binding
    // inside it captures the model pointer by value.
    auto symbolLabel = [&](const QString& name) {
        auto* l = new QLabel(block);
        l->setObjectName(name);
        // The symbol label follows the model's currencySymbol on every refresh.
        b->label(l, [m] { return m->currencySymbol(); });
        return l;
    };
    QLineEdit* spend = numberEdit(block, QStringLiteral("spendPerPointField"), 90);
    rules->addRow(LoyaltySettingsModel::spendPerPointTitle,
                  rowOf(block, {symbolLabel(QStringLiteral("spendSymbol")), spend, new QLabel(QStringLiteral("spent"))}));
    b->number(spend, LoyaltySettingsModel::spendPerPointField, [m] { return m->spendPerPointText(); }, [m](const QString& t) { m->setSpendPerPointText(t); },
              MessageLabel::underLastRow(rules, QStringLiteral("spendPerPointMessage")));
    QLineEdit* points = numberEdit(block, QStringLiteral("redeemPointsField"), 70);
    QLineEdit* value = numberEdit(block, QStringLiteral("redeemValueField"), 80);
    rules->addRow(LoyaltySettingsModel::redemptionValueTitle,
                  rowOf(block, {points, new QLabel(QStringLiteral("points =")), symbolLabel(QStringLiteral("redeemSymbol")), value}));
    // Both fields of the row share the message under it.
    MessageLabel* redeemMessage = MessageLabel::underLastRow(rules, QStringLiteral("redemptionValueMessage"));
    b->number(points, LoyaltySettingsModel::redeemPointsField, [m] { return m->redeemPointsText(); }, [m](const QString& t) { m->setRedeemPointsText(t); },
              redeemMessage);
    b->number(value, LoyaltySettingsModel::redeemValueField, [m] { return m->redeemValueText(); }, [m](const QString& t) { m->setRedeemValueText(t); },
              redeemMessage);
    QCheckBox* remind = checkBox(QStringLiteral("Remind the Cashier at Payment"), block, QStringLiteral("remindAtPaymentToggle"));
    rules->addRow(remind);
    b->toggle(remind, [m] { return m->remindAtPayment(); }, [m](bool v) { m->setRemindAtPayment(v); });
    QLineEdit* minimum = numberEdit(block, QStringLiteral("minimumRedeemField"), 80);
    rules->addRow(LoyaltySettingsModel::minimumRedeemTitle, rowOf(block, {minimum}));
    b->number(minimum, LoyaltySettingsModel::minimumRedeemField, [m] { return m->minimumRedeemText(); }, [m](const QString& t) { m->setMinimumRedeemText(t); },
              MessageLabel::underLastRow(rules, QStringLiteral("minimumRedeemMessage")));
    form->addRow(block);
    // Disabling the block disables every widget inside it, so the programme's rows need no enabled
    // rules of their own.
    b->enabled(block, [m] { return m->enabled(); });

    form->addRow(SettingsWidgets::helpText(
        QStringLiteral("Customers on a sale earn points on what they pay after discounts, excluding tax. They spend points in the payment "
                       "window with **Redeem Points** — the value comes off before tax. Points are never spent automatically; with the "
                       "reminder on, **Complete Sale** first asks the cashier to offer them. Refunds take back the points earned on "
                       "what's returned and give back points that were spent."),
        box));
    addSectionMessage(form, b, m, QStringLiteral("loyaltyMessage"));
    b->refresh();
    return box;
}

QWidget* approvals(SettingsScreenModel& screen, QWidget* parent)
{
    // Discount approval has its own limit row, and the other approval rules come from the table
    // below.
    ApprovalsSettingsModel* m = screen.approvals();
    QFormLayout* form = nullptr;
    QGroupBox* box = SettingsWidgets::sectionBox(QStringLiteral("Approvals & Audit Log"), QStringLiteral("approvalsSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);

    form->addRow(SettingsWidgets::helpText(QStringLiteral("A cashier needs an admin's PIN for the actions switched on here. Admins never need "
                                                          "approval. Every one of these actions is recorded in the **Audit Log** either way."),
                                           box));
    QCheckBox* discounts = checkBox(QStringLiteral("Discounts Over the Limit"), box, QStringLiteral("approveDiscountsToggle"));
    form->addRow(discounts);
    b->toggle(discounts, [m] { return m->approveDiscounts(); }, [m](bool v) { m->setApproveDiscounts(v); });

    QLineEdit* limit = numberEdit(box, QStringLiteral("discountLimitField"), 80);
    auto* unit = new QComboBox(box);
    unit->setObjectName(QStringLiteral("discountLimitUnitPicker"));
    unit->setFixedWidth(140);
    // Row 0 is the percent choice and row 1 the amount choice; the choice binding below depends on
    // this order.
    unit->addItem(m->percentChoiceTitle());
    unit->addItem(m->amountChoiceTitle());
    auto* limitLabel = new QLabel(ApprovalsSettingsModel::discountLimitTitle, box);
    QWidget* limitRow = rowOf(box, {limit, unit});
    form->addRow(limitLabel, limitRow);
    b->number(limit, ApprovalsSettingsModel::discountLimitField, [m] { return m->discountLimitText(); }, [m](const QString& t) { m->setDiscountLimitText(t); },
              MessageLabel::underLastRow(form, QStringLiteral("discountLimitMessage")));
    // Only the amount choice's title is read again on refresh; the percent title is set once here.
    b->onRefresh([m, unit] { unit->setItemText(1, m->amountChoiceTitle()); });
    // Row 0 means a percent limit and row 1 an amount: choosing row 1 calls
    // setDiscountLimitIsPercent(false).
    b->choice(unit, [m] { return m->discountLimitIsPercent() ? 0 : 1; }, [m](int i) { m->setDiscountLimitIsPercent(i == 0); });
    // The limit row and its form label are enabled only while discount approval is on. The form
    // label is a separate widget, so it needs its own rule.
    b->enabled(limitRow, [m] { return m->approveDiscounts(); });
    b->enabled(limitLabel, [m] { return m->approveDiscounts(); });

    // Each rule pairs a title and an object name with a getter and a setter on the model, so one
    // loop can build every remaining toggle.
    struct Rule {
        const char* title;
        const char* name;
        bool (ApprovalsSettingsModel::*get)() const;
        void (ApprovalsSettingsModel::*set)(bool);
    };
    const Rule rules[] = {
        {"Price Changes at the Till", "approvePriceChangesToggle", &ApprovalsSettingsModel::approvePriceChanges,
         &ApprovalsSettingsModel::setApprovePriceChanges},
        {"Refunds", "approveRefundsToggle", &ApprovalsSettingsModel::approveRefunds, &ApprovalsSettingsModel::setApproveRefunds},
        {"Voids", "approveVoidsToggle", &ApprovalsSettingsModel::approveVoids, &ApprovalsSettingsModel::setApproveVoids},
        {"Redeeming Loyalty Points", "approveRedeemPointsToggle", &ApprovalsSettingsModel::approveRedeemPoints,
         &ApprovalsSettingsModel::setApproveRedeemPoints},
        {"No Sale (Open Drawer)", "approveNoSaleToggle", &ApprovalsSettingsModel::approveNoSale, &ApprovalsSettingsModel::setApproveNoSale},
    };
    for (const Rule& r : rules) {
        // Titles are read as UTF-8 and object names as Latin-1.
        QCheckBox* toggle = checkBox(QString::fromUtf8(r.title), box, QString::fromLatin1(r.name));
        form->addRow(toggle);
        // The member pointers are copied into locals so the lambdas capture them by value. The
        // rules array is local and is gone once this function returns, long before any refresh.
        const auto get = r.get;
        const auto set = r.set;
        b->toggle(toggle, [m, get] { return (m->*get)(); }, [m, set](bool v) { (m->*set)(v); });
    }
    form->addRow(SettingsWidgets::helpText(QStringLiteral("Discounts count line discounts and the sale discount, not loyalty points. With "
                                                          "**Voids** off, any cashier can void today's sales on their open till."),
                                           box));
    QWidget* warning = warningLine(ApprovalsSettingsModel::noApproverWarning(), box, QStringLiteral("noApproverWarning"));
    form->addRow(warning);
    // The warning line shows only when the model says so; its text is fixed when the section is
    // built.
    b->visible(warning, [m] { return m->showsNoApproverWarning(); });

    auto* audit = new QPushButton(SymbolIcons::icon(QStringLiteral("list.bullet.clipboard")), QStringLiteral("Open Audit Log"), box);
    audit->setObjectName(QStringLiteral("openAuditLogButton"));
    // Passing true makes rowOf place the audit button at the leading edge.
    form->addRow(rowOf(box, {audit}, true));
    QObject::connect(audit, &QPushButton::clicked, m, [m] { m->openAuditLog(); });
    addSectionMessage(form, b, m, QStringLiteral("approvalsMessage"));
    b->refresh();
    return box;
}

QWidget* services(SettingsScreenModel& screen, QWidget* parent)
{
    // Holds a single toggle, a help text and a button that asks the model to open the staff
    // screen.
    ServicesSettingsModel* m = screen.services();
    QFormLayout* form = nullptr;
    QGroupBox* box =
        SettingsWidgets::sectionBox(QStringLiteral("Services, Staff & Appointments"), QStringLiteral("servicesSettingsSection"), parent, &form);
    SettingsBinder* b = binderFor(m, box);
    QCheckBox* appointments = checkBox(QStringLiteral("Show the Appointment Book"), box, QStringLiteral("appointmentsToggle"));
    form->addRow(appointments);
    b->toggle(appointments, [m] { return m->appointmentsEnabled(); }, [m](bool v) { m->setAppointmentsEnabled(v); });
    form->addRow(SettingsWidgets::helpText(
        QStringLiteral("**Appointments** in the sidebar books services by day, with a customer and a staff member; **Ring Up** puts a "
                       "booking in the cart. Add the people who do your services in **Staff**, with their commission rate — the till "
                       "then asks who did each service that has **Ask Who Did It** on (in Products), and Reports → **Staff "
                       "Commission** works out what they've earned."),
        box));
    auto* staff = new QPushButton(SymbolIcons::icon(QStringLiteral("person.crop.rectangle.stack")), QStringLiteral("Open Staff"), box);
    staff->setObjectName(QStringLiteral("openStaffButton"));
    form->addRow(rowOf(box, {staff}, true));
    // The model is the context object, so the click does nothing once the model is gone.
    QObject::connect(staff, &QPushButton::clicked, m, [m] { m->openStaff(); });
    addSectionMessage(form, b, m, QStringLiteral("servicesMessage"));
    // The first refresh sets the toggle from the model before the box is returned.
    b->refresh();
    return box;
}

} // namespace SettingsSections
