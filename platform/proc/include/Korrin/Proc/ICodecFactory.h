// Decoders, from CoreManager::GetCodecFactory(). The interface is declared with the core manager that hands it out.
#pragma once

#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Proc/Factories.h"
#include "Korrin/Proc/IStream.h"
