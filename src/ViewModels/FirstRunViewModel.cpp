#include "ViewModels/FirstRunViewModel.h"

FirstRunViewModel::FirstRunViewModel(QObject* parent) : QObject(parent) {}
