// How the processing library's factories reach Core::CoreManager. Every header through which a program uses a
// factory (ICodecFactory.h, IFilter.h, IEffect.h) includes this one, so each program that can use a factory registers
// them during its static initialisation, before any code of the including file runs (the same device as the standard
// library's stream set-up). The call also makes the linker keep the registration of the static korrin_proc.
#pragma once

namespace Korrin {
namespace Proc {

// Registers the codec, filter and effect factories with the core manager. Idempotent; callable at any time.
bool RegisterFactories();

namespace {
[[maybe_unused]] const bool s_factoriesRegistered = RegisterFactories();
} // namespace

} // namespace Proc
} // namespace Korrin
