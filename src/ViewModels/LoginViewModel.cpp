#include "ViewModels/LoginViewModel.h"

LoginViewModel::LoginViewModel(QObject* parent) : QObject(parent) {}
