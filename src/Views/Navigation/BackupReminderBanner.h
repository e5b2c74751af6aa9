#pragma once

#include <QWidget>

class BackupRemindersModel;
class QLabel;
class QPushButton;

// The strip above the signed-in shell's section when backups need attention: a line per
// reminder, "Back Up Now", "Backup Settings" and a button that hides it until the next sign-in.
class BackupReminderBanner : public QWidget {
    Q_OBJECT
public:
    explicit BackupReminderBanner(BackupRemindersModel& model, QWidget* parent = nullptr);

signals:
    // "Backup Settings": the shell shows the settings section.
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    BackupRemindersModel& m_model;
    QLabel* m_lines;
    QPushButton* m_backUp = nullptr;
};
