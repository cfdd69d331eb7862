// Display texts of durations: the zoom steps' texts and the ruler's time labels. Milliseconds throughout.
#pragma once

#include <QString>

namespace Format {

// The non-zero parts of a duration, each with its unit ("%1h", "%1m", "%1s", "%1ms", translated in the context
// "QTranslator"), joined by blanks: 90000 gives "1m 30s", 1500 "1s 500ms", 0 an empty text.
QString formatSignificant(long long ms);

// "hh:mm:ss", with ".mmm" appended when asked; not translated. Hours above 99 take the digits they need.
QString formatFull(long long ms, bool withMilliseconds);

} // namespace Format
