#include "ViewModels/MainNavigationModel.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Services/AppEnvironment.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/StoreWatch.h"

MainNavigationModel::MainNavigationModel(AppEnvironment& environment, QObject* parent)
    : QObject(parent), m_posViewModel(new POSViewModel(this)),
      m_watch(new StoreWatch(&environment.modelContext(), {AppSettings::entityDescriptor().name, User::entityDescriptor().name},
                             [this](const QStringList& changed) { emit accountsChanged(changed.contains(User::entityDescriptor().name)); },
                             this))
{
}
