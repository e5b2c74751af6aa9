#pragma once

class QWidget;
class SettingsScreenModel;

// The plain sections of the settings screen, each a titled box over its view model. The tax
// editor and the user accounts have widgets of their own.
namespace SettingsSections {

QWidget* business(SettingsScreenModel& screen, QWidget* parent);
QWidget* currency(SettingsScreenModel& screen, QWidget* parent);
QWidget* receipt(SettingsScreenModel& screen, QWidget* parent);
QWidget* drawer(SettingsScreenModel& screen, QWidget* parent);
QWidget* products(SettingsScreenModel& screen, QWidget* parent);
QWidget* loyalty(SettingsScreenModel& screen, QWidget* parent);
QWidget* approvals(SettingsScreenModel& screen, QWidget* parent);
QWidget* services(SettingsScreenModel& screen, QWidget* parent);

} // namespace SettingsSections
