#pragma once

// The messages that turn a transition into a settings record of the processing library (Model/SettingsMessages.h).

#include "Model/SettingsMessages.h"
#include "Transition/Object.h"

namespace Transition::Details {

using SettingsRequest = Model::SettingsRequest<Object>;
using SettingsNotification = Model::SettingsNotification<Object>;

} // namespace Transition::Details
