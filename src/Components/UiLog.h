#pragma once

#include <QLoggingCategory>

// The screens' log ("dravik.ui"), one for the widget layers (Components, Views, App): errors a
// screen goes on after without showing them are written here.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
