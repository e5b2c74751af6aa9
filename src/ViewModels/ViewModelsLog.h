#pragma once

#include <QLoggingCategory>

// The view models' log ("dravik.viewmodels"): a screen's read that falls back, or a step after
// the person's action that failed without a message on screen, is written here.
Q_DECLARE_LOGGING_CATEGORY(lcViewModels)
