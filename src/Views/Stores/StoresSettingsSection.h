#pragma once

#include <QGroupBox>

class AppEnvironment;
class QVBoxLayout;
class StoresSettingsModel;

// The settings' "Stores" box: the stores of this computer, the open one marked, a switch for
// each other one, and "New Store…".
class StoresSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    explicit StoresSettingsSection(AppEnvironment& environment, QWidget* parent = nullptr);

    StoresSettingsModel& model() const { return *m_model; }
    // Lists the registry again: on showing, and when a store was added.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StoresSettingsModel* m_model;
    QVBoxLayout* m_rows;
};
