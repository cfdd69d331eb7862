#pragma once

// The messages that turn an effect into a settings record of the processing library (Model/SettingsMessages.h).

#include "Effect/Object.h"
#include "Model/SettingsMessages.h"

namespace Effect::Details {

using SettingsRequest = Model::SettingsRequest<Object>;
using SettingsNotification = Model::SettingsNotification<Object>;

} // namespace Effect::Details
