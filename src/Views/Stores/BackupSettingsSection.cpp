/*
 * Lays out the Backup & Restore box and keeps it in step with a BackupSettingsModel that the box
 * owns. User actions go one way: each toggle, stepper and button calls a setter or action on the
 * model. The model's changed signal comes back into refresh, which reads every value out of the
 * model and writes it to the widgets, finding each widget by its object name. m_refreshing is set
 * for the whole of refresh, so the signals fired by those writes are not passed back to the model
 * as user edits.
 */
#include "Views/Stores/BackupSettingsSection.h"

#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/BackupSettingsModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes the small grey wrapping caption used under the keep and backup rows. The font is 90% of
// the label's default, so 10 points becomes 9.
QLabel* backupCaption(const QString& text, QWidget* parent, const QString& objectName, Qt::TextFormat format = Qt::PlainText)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    return label;
}

// Makes a section button, with an icon only when a symbol name is given. Auto-default is off, so
// focusing the button does not make it the default button of an enclosing dialog.
QPushButton* backupButton(const QString& text, QWidget* parent, const QString& objectName, const QString& symbol = {})
{
    auto* b = symbol.isEmpty() ? new QPushButton(text, parent) : new QPushButton(SymbolIcons::icon(symbol), text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The model is parented to this box, so it is destroyed with it. Several object names set here are
// looked up again in refresh, so renaming one of those widgets means changing both places.
BackupSettingsSection::BackupSettingsSection(AppEnvironment& environment, AppSettings& settings, QWidget* parent)
    : QGroupBox(MnemonicText::literal(QStringLiteral("Backup & Restore")), parent), m_model(new BackupSettingsModel(environment, settings, this))
{
    setObjectName(QStringLiteral("backupSettingsSection"));
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* autoBackup = new QCheckBox(QStringLiteral("Back Up Automatically When the Till Is Closed"), this);
    autoBackup->setObjectName(QStringLiteral("autoBackupOnTillCloseToggle"));
    form->addRow(autoBackup);

    auto* folderBox = new QWidget(this);
    auto* folderColumn = new QVBoxLayout(folderBox);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(6);
    auto* folderPath = new QLabel(folderBox);
    folderPath->setObjectName(QStringLiteral("backupFolderPathLabel"));
    folderPath->setTextFormat(Qt::PlainText);
    folderPath->setWordWrap(true);
    folderPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The path can be selected and copied with the mouse, but not edited.
    folderPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderColumn->addWidget(folderPath);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addStretch(1);
    auto* choose = backupButton(QStringLiteral("Choose…"), folderBox, QStringLiteral("chooseBackupFolderButton"));
    auto* useDefault = backupButton(QStringLiteral("Use Default"), folderBox, QStringLiteral("useDefaultBackupFolderButton"));
    auto* show = backupButton(QStringLiteral("Show in File Manager"), folderBox, QStringLiteral("showBackupFolderButton"));
    folderButtons->addWidget(choose);
    folderButtons->addWidget(useDefault);
    folderButtons->addWidget(show);
    folderColumn->addLayout(folderButtons);
    form->addRow(QStringLiteral("Backup Folder"), folderBox);

    auto* warning = new QWidget(this);
    warning->setObjectName(QStringLiteral("backupFolderWarning"));
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto* warningIcon = new QLabel(warning);
    // The pixmap is drawn at the widget's device pixel ratio so the size-16 icon stays sharp on
    // high-density screens.
    warningIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("externaldrive.badge.exclamationmark"), 16, Palette::warning(), devicePixelRatioF()));
    auto* warningText = new QLabel(warning);
    warningText->setObjectName(QStringLiteral("backupFolderWarningText"));
    warningText->setTextFormat(Qt::PlainText);
    warningText->setWordWrap(true);
    warningText->setStyleSheet(Palette::textStyle(Palette::warning()));
    warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
    warningRow->addWidget(warningText, 1);
    // The warning and the message keep their room, so the buttons below stay where they were.
    form->addRow(SheetFit::keptRow(warning, 2));

    auto* lastBackup = new QLabel(this);
    lastBackup->setObjectName(QStringLiteral("lastBackupLabel"));
    form->addRow(QStringLiteral("Last Backup"), lastBackup);

    auto* reminder = new QSpinBox(this);
    reminder->setObjectName(QStringLiteral("backupReminderDaysStepper"));
    // The range is 0 to 60 days. At 0 the spin box shows the special value text Off in place of a
    // number and suffix.
    reminder->setRange(0, 60);
    reminder->setSpecialValueText(QStringLiteral("Off"));
    reminder->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Remind Admins When the Last Backup Is Older Than"), reminder);

    auto* keepOnly = new QCheckBox(QStringLiteral("Keep Only the Newest Backups"), this);
    keepOnly->setObjectName(QStringLiteral("keepOnlyNewestBackupsToggle"));
    form->addRow(keepOnly);

    auto* keepRow = new QWidget(this);
    keepRow->setObjectName(QStringLiteral("backupsToKeepRow"));
    auto* keepLayout = new QHBoxLayout(keepRow);
    keepLayout->setContentsMargins(0, 0, 0, 0);
    auto* keepLabel = new QLabel(QStringLiteral("Backups to Keep"), keepRow);
    auto* keep = new QSpinBox(keepRow);
    keep->setObjectName(QStringLiteral("keepBackupCountStepper"));
    // At least one backup is kept, at most 365.
    keep->setRange(1, 365);
    keep->setAlignment(Qt::AlignRight);
    auto* cleanUp = backupButton(QStringLiteral("Clean Up Now…"), keepRow, QStringLiteral("cleanUpNowButton"));
    keepLayout->addWidget(keepLabel);
    keepLayout->addStretch(1);
    keepLayout->addWidget(keep);
    keepLayout->addWidget(cleanUp);
    form->addRow(keepRow);

    // The explanation is HTML-escaped first, so any markup characters in it show as text. Then the
    // one double-asterisk phrase is turned into bold. Escaping leaves asterisks and letters alone,
    // so the match still finds that phrase.
    QString keepText = BackupSettingsModel::kKeepExplanation.toHtmlEscaped();
    keepText.replace(QStringLiteral("**Keep Only the Newest Backups**"), QStringLiteral("<b>Keep Only the Newest Backups</b>"));
    form->addRow(backupCaption(keepText, this, QStringLiteral("keepBackupsExplanation"), Qt::RichText));

    auto* actions = new QHBoxLayout;
    auto* backUp = backupButton(QStringLiteral("Back Up Now"), this, QStringLiteral("settingsBackUpNowButton"),
                                QStringLiteral("externaldrive.badge.checkmark"));
    auto* restore = backupButton(QStringLiteral("Restore from Backup…"), this, QStringLiteral("settingsRestoreButton"),
                                 QStringLiteral("clock.arrow.circlepath"));
    backUp->setMinimumHeight(34);
    restore->setMinimumHeight(34);
    actions->addWidget(backUp);
    actions->addWidget(restore);
    actions->addStretch(1);
    form->addRow(actions);
    form->addRow(backupCaption(BackupSettingsModel::backupExplanation(), this, QStringLiteral("backupExplanation")));

    auto* message = new MessageLabel(this);
    message->setObjectName(QStringLiteral("backupSettingsMessage"));
    message->holdLines(2);
    form->addRow(SheetFit::keptRow(message));

    BackupSettingsModel* m = m_model;
    // QCheckBox::toggled and QSpinBox::valueChanged also fire when refresh sets values from code.
    // Each handler drops the change while m_refreshing is true; without that check, refresh would
    // write the model's values back into it.
    connect(autoBackup, &QCheckBox::toggled, m, [this, m](bool on) {
        if (!m_refreshing)
            m->setAutoBackupOnTillClose(on);
    });
    // The folder, clean-up, backup and restore buttons call model actions directly; whatever those
    // change shows up here once the model emits changed.
    connect(choose, &QPushButton::clicked, m, &BackupSettingsModel::chooseFolder);
    connect(useDefault, &QPushButton::clicked, m, &BackupSettingsModel::useDefault);
    connect(show, &QPushButton::clicked, m, &BackupSettingsModel::showFolder);
    connect(reminder, &QSpinBox::valueChanged, m, [this, m](int days) {
        if (!m_refreshing)
            m->setReminderDays(days);
    });
    connect(keepOnly, &QCheckBox::toggled, m, [this, m](bool on) {
        if (!m_refreshing)
            m->setKeepOnlyNewest(on);
    });
    connect(keep, &QSpinBox::valueChanged, m, [this, m](int count) {
        if (!m_refreshing)
            m->setKeepCount(count);
    });
    connect(cleanUp, &QPushButton::clicked, m, &BackupSettingsModel::cleanUpNow);
    connect(backUp, &QPushButton::clicked, m, &BackupSettingsModel::backUpNow);
    connect(restore, &QPushButton::clicked, m, &BackupSettingsModel::restore);
    connect(m, &BackupSettingsModel::changed, this, &BackupSettingsSection::refresh);
    // Runs once, so the widgets show the model's values before any change signal arrives.
    refresh();
}

// Pushes every model value into the widgets. Each findChild call expects the widget built in the
// constructor under that name. The flag is cleared only at the end, after every setter has fired
// its signals.
void BackupSettingsSection::refresh()
{
    m_refreshing = true;
    BackupSettingsModel& m = *m_model;
    findChild<QCheckBox*>(QStringLiteral("autoBackupOnTillCloseToggle"))->setChecked(m.autoBackupOnTillClose());
    findChild<QLabel*>(QStringLiteral("backupFolderPathLabel"))->setText(m.folderInUse());
    findChild<QPushButton*>(QStringLiteral("useDefaultBackupFolderButton"))->setEnabled(m.canUseDefault());
    // folderWarning is optional. With a value, its text is shown and the warning row appears;
    // without one, the text is cleared and the row is hidden.
    const auto warning = m.folderWarning();
    findChild<QLabel*>(QStringLiteral("backupFolderWarningText"))->setText(warning.value_or(QString()));
    findChild<QWidget*>(QStringLiteral("backupFolderWarning"))->setVisible(warning.has_value());
    findChild<QLabel*>(QStringLiteral("lastBackupLabel"))->setText(m.lastBackupText());
    auto* reminder = findChild<QSpinBox*>(QStringLiteral("backupReminderDaysStepper"));
    reminder->setValue(m.reminderDays());
    // The suffix follows the count: 1 gives "1 day" and 7 gives "7 days". At 0 the Off text is
    // shown instead.
    reminder->setSuffix(m.reminderDays() == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    findChild<QCheckBox*>(QStringLiteral("keepOnlyNewestBackupsToggle"))->setChecked(m.keepOnlyNewest());
    findChild<QSpinBox*>(QStringLiteral("keepBackupCountStepper"))->setValue(m.keepCount());
    // The count stepper and the clean-up button can be used only while keeping only the newest
    // backups is on.
    findChild<QWidget*>(QStringLiteral("backupsToKeepRow"))->setEnabled(m.keepOnlyNewest());
    // With no error, the message is set to an empty string.
    findChild<MessageLabel*>(QStringLiteral("backupSettingsMessage"))->setMessage(m.errorMessage().value_or(QString()));
    auto* backUp = findChild<QPushButton*>(QStringLiteral("settingsBackUpNowButton"));
    backUp->setText(m.backUpNowText());
    // The button's text comes from the model, and the button stays disabled while a backup runs,
    // so a second backup cannot be started from here.
    backUp->setEnabled(!m.isBackingUp());
    m_refreshing = false;
}
