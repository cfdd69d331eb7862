// Decoders and encoders, from CoreManager::GetCodecFactory(). The interface is declared with the core manager that
// hands it out.
#pragma once

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Proc/Factories.h"
#include "Korrin/Proc/IStream.h"
