// The texts an export failure is shown with, by the processing layer's error code.
#pragma once

#include "Korrin/Proc/ProcessingError.h"

#include <QString>

namespace Export {

// The user's text for the failure: translated in the context "QObject", rich text where it carries a link; a null
// string for a code that has no text (outside 1 to 35, or one of the codes left without a text). The MP3 texts (10
// and 11) only for the MP3 codec, with the address of the application's "GET_LAME_URL" key; the catch-all texts
// with the support address. A failure that met a full disk (the system error ENOSPC) is told as such, whatever its
// code. GUI thread.
QString describeTranscodingError(Korrin::Proc::ProcessingError error);

} // namespace Export
